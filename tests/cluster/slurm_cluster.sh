# shellcheck shell=bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# A Slurm cluster on this machine for the tests, sourced by bash:
#
#   source tests/cluster/slurm_cluster.sh
#   cluster_start FOLDER       # slurmctld and three slurmd's; every file of theirs in FOLDER
#   trap cluster_stop EXIT     # stops them by their process ids, deletes the namespaces
#
# Each node (qn1, qn2, qn3) is a slurmd in a network namespace and a UTS namespace of its own,
# so its tasks see its own host name; the controller has one too, holding a bridge that the
# nodes' veth pairs join. The addresses (10.213.0.0/24) exist only in these namespaces, which
# have no route anywhere else: nothing leaves them, and as the namespaces are new, every port
# is free in them. One munged with a key made for the run serves them all through a socket in
# FOLDER. Nothing system-wide is read or touched: no /etc/slurm, no system munge.
#
# Commands for the cluster run in the controller's namespace: cluster_run (as root) and
# cluster_user (as $CLUSTER_USER). cluster_lose_node cuts a node off and kills all in it;
# cluster_restore_node brings it back. Needs root.

CLUSTER_NODES=(qn1 qn2 qn3)
CLUSTER_USER=${CLUSTER_USER:-quorvel-test}
CLUSTER_NET=10.213.0
CLUSTER_DIR=""
CLUSTER_TAG="qv$$"
CLUSTER_CTL_NS="${CLUSTER_TAG}-ctl"
declare -A CLUSTER_PIDS=()

cluster_log() { printf '[%s] %s\n' "$(date +%T)" "$*" >&2; }

# Why this machine cannot run the cluster, or nothing when it can.
cluster_cannot() {
    local tool
    if [ "$(id -u)" != 0 ]; then
        echo "not root: making network namespaces needs root"
        return
    fi
    for tool in slurmctld slurmd sbatch squeue sinfo scontrol scancel munged mungekey ip nsenter \
        unshare runuser; do
        command -v "$tool" >/dev/null 2>&1 || { echo "no $tool (slurm-wlm, munge, iproute2)"; return; }
    done
    local probe="${CLUSTER_TAG}-probe"
    if ! ip netns add "$probe" 2>/dev/null; then
        echo "cannot make a network namespace here (ip netns add failed)"
        return
    fi
    if ! ip -n "$probe" link add qvprobe type bridge 2>/dev/null; then
        ip netns del "$probe" 2>/dev/null
        echo "cannot make a bridge in a network namespace here"
        return
    fi
    ip netns del "$probe"
}

cluster_node_ns() { echo "${CLUSTER_TAG}-$1"; }
cluster_node_addr() { echo "$CLUSTER_NET.$((10 + ${1#qn}))"; }

# A command in the controller's namespace, as root, with the cluster's configuration.
cluster_run() {
    nsenter --net="/run/netns/$CLUSTER_CTL_NS" -- env SLURM_CONF="$CLUSTER_DIR/etc/slurm.conf" "$@"
}

# A command in the controller's namespace as the unprivileged user, as a user runs it.
cluster_user() {
    nsenter --net="/run/netns/$CLUSTER_CTL_NS" -- runuser -u "$CLUSTER_USER" -- \
        env SLURM_CONF="$CLUSTER_DIR/etc/slurm.conf" PATH="$PATH" HOME="$CLUSTER_DIR/home" "$@"
}

# Polls CONDITION... every half second until it holds or SECONDS pass.
cluster_wait() { # SECONDS WHAT CONDITION...
    local limit=$1 what=$2 deadline
    shift 2
    deadline=$((SECONDS + limit))
    until "$@"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            cluster_log "gave up after ${limit}s waiting for $what"
            return 1
        fi
        sleep 0.5
    done
}

cluster_node_state() { # NODE: idle, down, alloc, mixed..., as sinfo says it
    cluster_run sinfo -h -n "$1" -o %T 2>/dev/null | head -n 1
}
cluster_node_is() { # NODE STATE...
    local node=$1 state
    shift
    state=$(cluster_node_state "$node")
    for want in "$@"; do
        [ "$state" = "$want" ] && return 0
    done
    return 1
}
cluster_controller_up() { cluster_run scontrol ping 2>/dev/null | grep -q 'is UP'; }
cluster_all_idle() {
    local node
    for node in "${CLUSTER_NODES[@]}"; do
        cluster_node_is "$node" idle || return 1
    done
}

cluster_write_config() {
    local dir=$CLUSTER_DIR node
    {
        cat <<EOF
ClusterName=quorveltest
SlurmctldHost=qvctl($CLUSTER_NET.1)
SlurmctldPort=6817
SlurmdPort=6818
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
# A requeued task waits for the credential of its first run to expire before it runs again.
AuthInfo=socket=$dir/munge/munge.socket,cred_expire=5
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool/%n
SlurmctldPidFile=$dir/run/slurmctld.pid
SlurmdPidFile=$dir/run/slurmd-%n.pid
SlurmctldLogFile=$dir/log/slurmctld.log
SlurmdLogFile=$dir/log/slurmd-%n.log
SlurmctldDebug=info
SlurmdDebug=info
PlugStackConfig=$dir/etc/plugstack.conf
TmpFS=$dir/tmp
# No systemd and no delegated cgroups here: processes are tracked by their parents.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/log/jobcomp.log
MpiDefault=none
SwitchType=switch/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/backfill
SchedulerParameters=sched_interval=2,bf_interval=1
# A node silent for 10 s is down and its tasks requeued; it returns once its slurmd registers.
SlurmdTimeout=10
SlurmctldTimeout=10
MessageTimeout=5
ReturnToService=2
JobRequeue=1
KillWait=2
InactiveLimit=0
# Ended jobs stay known to scontrol for the test to read their states and exit codes.
MinJobAge=3600
MailProg=/bin/true
# Two CPUs a node whatever this machine has, so that an array spreads over the nodes.
SlurmdParameters=config_overrides
EOF
        for node in "${CLUSTER_NODES[@]}"; do
            echo "NodeName=$node NodeAddr=$(cluster_node_addr "$node") CPUs=2 RealMemory=1000 State=UNKNOWN"
        done
        echo "PartitionName=test Nodes=$(IFS=,; echo "${CLUSTER_NODES[*]}") Default=YES MaxTime=INFINITE State=UP"
    } >"$dir/etc/slurm.conf"
    : >"$dir/etc/plugstack.conf"
}

cluster_start_slurmd() { # NODE
    local node=$1 ns
    ns=$(cluster_node_ns "$node")
    mkdir -p "$CLUSTER_DIR/spool/$node"
    # nsenter, not ip netns exec: the latter mounts a /sys of its own, where slurmd finds no
    # cgroups. The UTS namespace gives the node's tasks its own host name.
    # shellcheck disable=SC2016
    nsenter --net="/run/netns/$ns" -- unshare --uts -- sh -c \
        'hostname "$1" && exec slurmd -D -N "$1" -f "$2"' sh "$node" "$CLUSTER_DIR/etc/slurm.conf" \
        >>"$CLUSTER_DIR/log/slurmd-$node.out" 2>&1 &
    CLUSTER_PIDS[slurmd-$node]=$!
    # A node lost on purpose is no news: the shell is not to report it killed.
    disown "$!"
}

# Makes the namespaces, the network, munge, the configuration, and starts the daemons; waits
# until every node is idle.
cluster_start() { # FOLDER
    CLUSTER_DIR=$1
    local dir=$1 node ns i
    mkdir -p "$dir"/{etc,munge,state,spool,run,log,tmp,home}
    chmod 755 "$dir" "$dir/etc" "$dir/log" "$dir/tmp"
    chmod 700 "$dir/munge" "$dir/state" "$dir/run"
    chmod 755 "$dir/spool"
    chmod 777 "$dir/tmp"
    chown "$CLUSTER_USER" "$dir/home"

    # The network: a bridge in the controller's namespace, a veth pair a node.
    ip netns add "$CLUSTER_CTL_NS" || return 1
    ip -n "$CLUSTER_CTL_NS" link set lo up
    ip -n "$CLUSTER_CTL_NS" link add qvbr type bridge
    ip -n "$CLUSTER_CTL_NS" addr add "$CLUSTER_NET.1/24" dev qvbr
    ip -n "$CLUSTER_CTL_NS" link set qvbr up
    for node in "${CLUSTER_NODES[@]}"; do
        ns=$(cluster_node_ns "$node")
        i=${node#qn}
        ip netns add "$ns" || return 1
        ip -n "$ns" link set lo up
        ip -n "$CLUSTER_CTL_NS" link add "qvv$i" type veth peer name eth0 netns "$ns" || return 1
        ip -n "$CLUSTER_CTL_NS" link set "qvv$i" master qvbr up
        ip -n "$ns" addr add "$(cluster_node_addr "$node")/24" dev eth0
        ip -n "$ns" link set eth0 up
    done

    # Munge with a key of this run, on a socket of this run.
    mungekey --create --keyfile="$dir/munge/munge.key" --bits=1024 >/dev/null 2>&1 ||
        dd if=/dev/urandom of="$dir/munge/munge.key" bs=128 count=1 status=none
    chmod 400 "$dir/munge/munge.key"
    munged --foreground --force --socket="$dir/munge/munge.socket" \
        --key-file="$dir/munge/munge.key" --pid-file="$dir/munge/munged.pid" \
        --seed-file="$dir/munge/munged.seed" --log-file="$dir/log/munged.log" \
        >>"$dir/log/munged.out" 2>&1 &
    CLUSTER_PIDS[munged]=$!
    # The users' commands reach the socket; the key stays root's.
    chmod 711 "$dir/munge"
    cluster_wait 30 "munge's socket" test -S "$dir/munge/munge.socket" || return 1

    cluster_write_config
    # shellcheck disable=SC2016
    nsenter --net="/run/netns/$CLUSTER_CTL_NS" -- unshare --uts -- sh -c \
        'hostname qvctl && exec slurmctld -D -i -f "$1"' sh "$dir/etc/slurm.conf" \
        >>"$dir/log/slurmctld.out" 2>&1 &
    CLUSTER_PIDS[slurmctld]=$!
    cluster_wait 30 "slurmctld to answer" cluster_controller_up || return 1
    for node in "${CLUSTER_NODES[@]}"; do
        cluster_start_slurmd "$node"
    done
    cluster_wait 60 "every node idle" cluster_all_idle
}

# Cuts NODE off the bridge: the controller hears from it no more, nor it from the controller.
cluster_cut_link() { ip -n "$CLUSTER_CTL_NS" link set "qvv${1#qn}" down; }
cluster_mend_link() { ip -n "$CLUSTER_CTL_NS" link set "qvv${1#qn}" up; }

# Kills every process in NODE's namespace: slurmd, slurmstepd, the tasks, as a node that
# loses its power.
cluster_kill_node() { # NODE
    local node=$1 ns pids
    ns=$(cluster_node_ns "$node")
    # Killed until none is left: a task may be forking as the first ones die.
    for _ in 1 2 3 4 5; do
        pids=$(ip netns pids "$ns")
        [ -n "$pids" ] || break
        # shellcheck disable=SC2086
        kill -9 $pids 2>/dev/null
        sleep 0.1
    done
    unset "CLUSTER_PIDS[slurmd-$node]"
}

cluster_lose_node() { # NODE
    cluster_cut_link "$1"
    cluster_kill_node "$1"
}

# Puts NODE back on the bridge with a new slurmd; the controller returns it to service.
cluster_restore_node() { # NODE
    cluster_mend_link "$1"
    cluster_start_slurmd "$1"
}

# Stops everything cluster_start started, by process id, whatever state it is in; then the
# processes left in the namespaces (tasks of killed nodes) and the namespaces themselves.
cluster_stop() {
    local name pid ns node deadline pids killed=""
    for name in "${!CLUSTER_PIDS[@]}"; do
        [ "$name" = munged ] && continue
        kill -TERM "${CLUSTER_PIDS[$name]}" 2>/dev/null
    done
    deadline=$((SECONDS + 10))
    for name in "${!CLUSTER_PIDS[@]}"; do
        [ "$name" = munged ] && continue
        pid=${CLUSTER_PIDS[$name]}
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for ns in "$CLUSTER_CTL_NS" $(for node in "${CLUSTER_NODES[@]}"; do cluster_node_ns "$node"; done); do
        [ -e "/run/netns/$ns" ] || continue
        # Those left are tasks and step daemons of the nodes; killed, and given a moment to go.
        deadline=$((SECONDS + 10))
        while pids=$(ip netns pids "$ns" 2>/dev/null) && [ -n "$pids" ] && [ "$SECONDS" -lt "$deadline" ]; do
            # shellcheck disable=SC2086
            kill -KILL $pids 2>/dev/null
            killed="$killed $pids"
            sleep 0.1
        done
        ip netns del "$ns" 2>/dev/null
    done
    # Orphans killed are reaped by init, not by us: they are waited for until they are gone.
    deadline=$((SECONDS + 10))
    for pid in $killed; do
        while [ -e "/proc/$pid" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    done
    if [ -n "${CLUSTER_PIDS[munged]:-}" ]; then
        kill -TERM "${CLUSTER_PIDS[munged]}" 2>/dev/null
        wait "${CLUSTER_PIDS[munged]}" 2>/dev/null
    fi
    CLUSTER_PIDS=()
}
