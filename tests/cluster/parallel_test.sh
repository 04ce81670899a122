#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The GNU parallel recipe (data/examples/parallel/harvest-parallel.sh) against one process of
# the harvester on the same generated pages and web archives:
#   local     6 shards on this machine: the joined records and csv are the one run's bytes;
#   rerun     a shard whose input cannot be read fails the run by name, with no output, and
#             the same command once the input is readable reruns that shard alone, then joins;
#   hosts     the shards over ssh on two hosts, each a real sshd in a network namespace of its
#             own, sharing this machine's file system: both hosts ran shards, and the joined
#             jsonl is the one run's bytes.
# Root reads unreadable files, so the checks run as the unprivileged quorvel-test; the hosts
# need root to be set up (namespaces, sshd), so without root those checks are skipped.
#
#   parallel_test.sh HARVESTER
# Exit status: 0 passed, 1 failed, 77 nothing could be checked.
set -euo pipefail

test_user=quorvel-test
ssh_user=quorvel-ssh
shards=6

say() {
    printf '%s\n' "$*" >&2
}

# ---------------------------------------------------------------------------------------------
# The checks, run as an unprivileged user. WORK holds bin/ (the harvester, the recipe, the
# corpus generator), t/ (this user's own), and hosts/ (the ssh hosts' login file, or why there
# are none).

fail() {
    say "FAIL: $*"
    exit 1
}

# The last joblog line of each shard (a rerun adds a line):
# "index<TAB>exit value<TAB>signal<TAB>host<TAB>command".
latest_runs() {
    awk -F '\t' 'NR > 1 && $1 ~ /^[0-9]+$/ { last[$1] = ($1 - 1) "\t" $7 "\t" $8 "\t" $2 "\t" $9 }
        END { for (seq in last) print last[seq] }' "$1" | sort -n
}

check_all_shards_done() {
    local joblog=$1 count
    count=$(latest_runs "$joblog" | awk -F '\t' '$2 == 0 && $3 == 0' | wc -l)
    [ "$count" -eq "$shards" ] || fail "$joblog: $count of $shards shards done"
}

make_corpus() {
    python3 "$bin/harvest_data.py" pages corpus/pages 240 >/dev/null
    python3 "$bin/harvest_data.py" warc corpus/crawl-1.warc.gz 2 >/dev/null
    python3 "$bin/harvest_data.py" warc corpus/pages/site00/crawl-2.warc.gz 1 >/dev/null
    local format
    for format in records csv jsonl; do
        "$harvest" -q -f "$format" -o "ref.$format" corpus ||
            fail "the one-process run of $format failed"
        [ -s "ref.$format" ] || fail "the one-process run of $format gave nothing"
    done
}

recipe() {
    bash "$bin/harvest-parallel.sh" --harvester "$harvest" "$@"
}

check_local() {
    local format ext nonempty i
    for format in records csv; do
        ext=txt
        [ "$format" = records ] || ext=$format
        recipe -n "$shards" -j 2 -f "$format" -o "out/local.$format" -d "parts/local-$format" \
            -- -q corpus || fail "local $format: the recipe failed"
        cmp "ref.$format" "out/local.$format" ||
            fail "local $format: the joined output is not the one run's"
        check_all_shards_done "parts/local-$format/joblog"
        # The work was spread: a join of copies of the whole, or of one part and empty ones,
        # would not be the reference or would not prove the cut.
        nonempty=0
        for ((i = 0; i < shards; i++)); do
            [ ! -s "parts/local-$format/part-$i.$ext" ] || nonempty=$((nonempty + 1))
            if [ "$format" = csv ] &&
                [ "$(head -n 1 "parts/local-$format/part-$i.csv")" != "$(head -n 1 ref.csv)" ]; then
                fail "local csv: part $i does not start with the header"
            fi
        done
        [ "$nonempty" -ge 4 ] || fail "local $format: only $nonempty of $shards parts have output"
    done
    say "PASS local: $shards shards joined give the one run's records and csv"
}

stamp() {
    stat -c '%i %y %s' "$1"
}

check_rerun() {
    local victim status index k joblog=parts/rerun/joblog lines_before i
    local -A stamps=()
    # A page midway through the walk: its shard has shards before it and after it.
    victim=$(find corpus/pages -type f -name '*.html' | LC_ALL=C sort | sed -n 120p)
    [ -n "$victim" ] || fail "rerun: no page to make unreadable"
    # Readable again however these checks end: the next ones harvest the same corpus.
    unreadable=$victim
    trap 'chmod 644 "$unreadable"' EXIT
    chmod 000 "$victim"
    status=0
    recipe -n "$shards" -f records -o out/rerun.records -d parts/rerun -- corpus \
        2>rerun-1.err || status=$?
    cat rerun-1.err >&2
    [ "$status" -ne 0 ] || fail "rerun: the run with an unreadable input succeeded"
    [ ! -e out/rerun.records ] || fail "rerun: an output was written though a shard failed"
    [ -z "$(find out -name '.rerun.records*')" ] || fail "rerun: a temporary output was left"
    # The joblog tells exactly one failed shard, the one whose report names the input.
    local failed_shards
    mapfile -t failed_shards < <(latest_runs "$joblog" |
        awk -F '\t' '$2 != 0 || $3 != 0 { print $1 }')
    [ "${#failed_shards[@]}" -eq 1 ] ||
        fail "rerun: the joblog tells ${#failed_shards[@]} failed shards, not 1"
    k=${failed_shards[0]}
    latest_runs "$joblog" | awk -F '\t' -v k="$k" -v n="$shards" \
        '$1 == k && $2 == 1 && index($5, "--shard " k "/" n) { found = 1 } END { exit !found }' ||
        fail "rerun: the joblog's failed line is not shard $k's run with exit value 1"
    [ "$(latest_runs "$joblog" | wc -l)" -eq "$shards" ] || fail "rerun: not every shard ran"
    grep -q "shard $k of $shards failed" rerun-1.err || fail "rerun: the failed shard $k is not named"
    grep -qF "$victim" "parts/rerun/part-$k.json" ||
        fail "rerun: shard $k's report does not name $victim"
    for ((i = 0; i < shards; i++)); do
        [ "$i" -eq "$k" ] || stamps[$i]=$(stamp "parts/rerun/part-$i.txt")
    done
    lines_before=$(wc -l <"$joblog")

    chmod 644 "$victim"
    recipe -n "$shards" -f records -o out/rerun.records -d parts/rerun -- corpus \
        2>rerun-2.err || { cat rerun-2.err >&2; fail "rerun: the second run failed"; }
    cat rerun-2.err >&2
    [ "$(wc -l <"$joblog")" -eq $((lines_before + 1)) ] ||
        fail "rerun: the second run ran $(($(wc -l <"$joblog") - lines_before)) shards, not 1"
    tail -n 1 "$joblog" | awk -F '\t' -v seq=$((k + 1)) '$1 == seq && $7 == 0 && $8 == 0 { ok = 1 }
        END { exit !ok }' || fail "rerun: the rerun is not shard $k's, or it failed"
    for index in "${!stamps[@]}"; do
        [ "$(stamp "parts/rerun/part-$index.txt")" = "${stamps[$index]}" ] ||
            fail "rerun: part $index was written again, though its shard had succeeded"
    done
    check_all_shards_done "$joblog"
    cmp ref.records out/rerun.records || fail "rerun: the joined output is not the one run's"
    say "PASS rerun: shard $k failed alone and by name, its rerun alone completed the output"
}

check_hosts() {
    local logins=$work/hosts/sshloginfile login hosts_used
    # Each host lets this user in before the recipe is tried: a refusal here is the test's.
    while read -r login; do
        login=${login#*/}
        # shellcheck disable=SC2086 # the login line is a command and its words
        $login true </dev/null || fail "hosts: cannot log in with: $login"
    done <"$logins"
    # The shards write their parts as the hosts' user.
    mkdir -m 0777 parts/hosts
    recipe -n "$shards" -j 2 -f jsonl -o out/hosts.jsonl -d parts/hosts \
        --sshloginfile "$logins" -- -q corpus || fail "hosts: the recipe failed"
    cmp ref.jsonl out/hosts.jsonl || fail "hosts: the joined output is not the one run's"
    check_all_shards_done parts/hosts/joblog
    hosts_used=$(latest_runs parts/hosts/joblog | cut -f 4 | sort -u)
    while read -r login; do
        login=${login#*/}
        grep -qxF "$login" <<<"$hosts_used" || fail "hosts: no shard ran on $login"
    done <"$logins"
    for part in parts/hosts/part-*.jsonl; do
        [ "$(stat -c %U "$part")" = "$ssh_user" ] || fail "hosts: $part was not written over ssh"
    done
    say "PASS hosts: shards ran on both ssh hosts, and joined give the one run's jsonl"
}

# Runs each check in a subshell of its own, so that one failure still lets the others tell.
run_checks() {
    harvest=$1
    work=$2
    bin=$work/bin
    cd "$work/t"
    mkdir -p out parts
    local passed=0 failed=0 skipped=0 status
    set +e
    (
        set -e
        make_corpus
    )
    status=$?
    set -e
    [ "$status" -eq 0 ] || fail "could not make the corpus and its reference"

    for check in local rerun hosts; do
        if [ "$check" = rerun ] && [ "$(id -u)" -eq 0 ]; then
            say "SKIP rerun: run as root, who reads an unreadable file"
            skipped=$((skipped + 1))
            continue
        fi
        if [ "$check" = hosts ] && [ ! -e "$work/hosts/sshloginfile" ]; then
            say "SKIP hosts: $(cat "$work/hosts/skipped")"
            skipped=$((skipped + 1))
            continue
        fi
        set +e
        (
            set -e
            case $check in
            local) check_local ;;
            rerun) check_rerun ;;
            hosts) check_hosts ;;
            esac
        )
        status=$?
        set -e
        if [ "$status" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
    done
    say "parallel_test: $passed passed, $failed failed, $skipped skipped"
    [ "$failed" -eq 0 ] || exit 1
    [ "$passed" -gt 0 ] || exit 77
    exit 0
}

if [ "${1:-}" = --as-test-user ]; then
    run_checks "$2" "$3"
fi

# ---------------------------------------------------------------------------------------------
# The set-up: a folder for the run with copies of what the checks run, the test user and, as
# root, the ssh hosts; then the checks, as the test user where there is one.

[ $# -eq 1 ] || { say "usage: $0 HARVESTER"; exit 2; }
harvest_built=$1
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
for tool in parallel python3; do
    if ! command -v "$tool" >/dev/null; then
        say "$tool is not installed: skipped"
        exit 77
    fi
done
[ -x "$harvest_built" ] || { say "no harvester at $harvest_built"; exit 1; }

work=$(mktemp -d)
chmod 0755 "$work"
# Tells a later run that this folder and what it names are this process's.
echo $$ >"$work/.parallel-test-pid"
created_users=()
checks=""
created_run_sshd=""
sshd_pids=()
namespaces=()
host_links=()

# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    local pid user tries
    if [ -n "$checks" ]; then
        kill "$checks" 2>/dev/null || true
        wait "$checks" 2>/dev/null || true
    fi
    for pid in "${sshd_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${sshd_pids[@]}"; do
        for ((tries = 0; tries < 100; tries++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    for ns in "${namespaces[@]}"; do
        ip netns del "$ns" 2>/dev/null || say "could not delete the network namespace $ns"
    done
    for link in "${host_links[@]}"; do
        # Gone with its peer's namespace, as a rule.
        ! ip link show "$link" >/dev/null 2>&1 || ip link del "$link" || true
    done
    for user in "${created_users[@]}"; do
        # The hosts' sessions end after their connections, orphaned, and init reaps them late:
        # the user goes once they are gone.
        for ((tries = 0; tries < 200; tries++)); do
            pgrep -u "$user" >/dev/null || break
            sleep 0.1
        done
        userdel "$user" || say "could not delete the user $user"
    done
    [ -z "$created_run_sshd" ] || rmdir /run/sshd 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$work/bin" "$work/t" "$work/home" "$work/hosts"
cp "$harvest_built" "$work/bin/quorvel-harvest"
cp "$source_root/data/examples/parallel/harvest-parallel.sh" "$source_root/bench/harvest_data.py" \
    "$here/parallel_test.sh" "$work/bin/"
chmod -R a+rX "$work/bin"

skip_hosts() {
    printf '%s\n' "$*" >"$work/hosts/skipped"
}

# Two hosts: a network namespace each, joined to this one by a veth pair on a /30 of private
# addresses that nothing else here uses, and a real sshd in it on a port of its own, with host
# keys made for the run (written into the client's known_hosts) and one client key, let in as
# a user of the hosts' own with a real shell, since the test user has none.
setup_hosts() {
    local tool third="" candidate port user_home=$work/ssh-home
    for tool in ip nsenter ssh ssh-keygen useradd userdel /usr/sbin/sshd; do
        if ! command -v "$tool" >/dev/null; then
            skip_hosts "$tool is missing (the packages iproute2, util-linux, openssh-server)"
            return 0
        fi
    done
    for ((candidate = $$ % 200; candidate < $$ % 200 + 50; candidate++)); do
        if ! ip -4 -o addr show | grep -q "10\.231\.$candidate\." &&
            [ -z "$(ip -4 route show "10.231.$candidate.0/24" 2>/dev/null)" ]; then
            third=$candidate
            break
        fi
    done
    [ -n "$third" ] || { skip_hosts "no free address range 10.231.X.0/24"; return 0; }
    port=$((20000 + $$ % 10000))

    # A run killed outright (a timeout's SIGKILL) leaves its hosts: namespaces named after its
    # pid, with their sshd in them, and the hosts' user with a home that went with its folder.
    local stale pid i
    while read -r stale _; do
        [[ $stale =~ ^qvpt([0-9]+)[ab]$ ]] || continue
        pid=${BASH_REMATCH[1]}
        if [ "$pid" = $$ ] || kill -0 "$pid" 2>/dev/null; then
            continue
        fi
        say "removing the host $stale of an earlier run"
        # shellcheck disable=SC2046 # one pid a word
        kill -9 $(ip netns pids "$stale") 2>/dev/null || true
        ip netns del "$stale" || true
    done < <(ip netns list)
    local old_home old_work old_pid
    if id -u "$ssh_user" >/dev/null 2>&1; then
        old_home=$(getent passwd "$ssh_user" | cut -d: -f6)
        old_work=${old_home%/ssh-home}
        old_pid=$(cat "$old_work/.parallel-test-pid" 2>/dev/null || true)
        if [ ! -d "$old_home" ] || { [[ $old_pid =~ ^[0-9]+$ ]] && ! kill -0 "$old_pid" 2>/dev/null; }; then
            say "removing the user $ssh_user of an earlier run"
            for ((i = 0; i < 100; i++)); do
                pgrep -u "$ssh_user" >/dev/null || break
                sleep 0.1
            done
            userdel "$ssh_user" || true
            [ -z "$old_pid" ] || rm -rf "$old_work"
        fi
    fi
    if ! id -u "$ssh_user" >/dev/null 2>&1; then
        # A password of '*' is none, and not a locked account, which sshd without PAM refuses.
        useradd --system --create-home --home-dir "$user_home" --shell /bin/bash -p '*' \
            "$ssh_user"
        created_users+=("$ssh_user")
    fi
    if [ ! -d /run/sshd ]; then
        mkdir -m 0755 /run/sshd
        created_run_sshd=1
    fi
    mkdir -m 0700 "$work/sshd"
    mkdir -m 0755 "$work/auth"
    mkdir -m 0700 "$work/client"
    ssh-keygen -q -t ed25519 -N '' -C "parallel test client" -f "$work/client/id"
    cp "$work/client/id.pub" "$work/auth/authorized_keys"
    chmod 0644 "$work/auth/authorized_keys"
    cat >"$work/client/config" <<EOF
Host *
    IdentityFile $work/client/id
    IdentitiesOnly yes
    UserKnownHostsFile $work/client/known_hosts
    GlobalKnownHostsFile /dev/null
    StrictHostKeyChecking yes
    BatchMode yes
    ConnectTimeout 20
    LogLevel ERROR
EOF
    : >"$work/client/known_hosts"
    : >"$work/hosts/logins"

    local name ns host_end ns_end near far deadline
    for name in a b; do
        ns=qvpt$$$name
        host_end=qvpt$$h$name
        ns_end=qvpt$$n$name
        if [ "$name" = a ]; then near=10.231.$third.1 far=10.231.$third.2; else
            near=10.231.$third.5 far=10.231.$third.6; fi
        if ! ip netns add "$ns"; then
            skip_hosts "cannot make network namespaces here (ip netns add failed)"
            return 0
        fi
        namespaces+=("$ns")
        ip link add "$host_end" type veth peer name "$ns_end"
        host_links+=("$host_end")
        ip link set "$ns_end" netns "$ns"
        ip addr add "$near/30" dev "$host_end"
        ip link set "$host_end" up
        ip -n "$ns" addr add "$far/30" dev "$ns_end"
        ip -n "$ns" link set "$ns_end" up
        ip -n "$ns" link set lo up

        ssh-keygen -q -t ed25519 -N '' -C "" -f "$work/sshd/host-$name"
        cat >"$work/sshd/$name.conf" <<EOF
ListenAddress $far
Port $port
HostKey $work/sshd/host-$name
PidFile none
AuthorizedKeysFile $work/auth/authorized_keys
AllowUsers $ssh_user
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin no
UsePAM no
StrictModes no
X11Forwarding no
AllowTcpForwarding no
AllowAgentForwarding no
PermitTunnel no
PrintMotd no
MaxStartups 50
MaxSessions 50
LogLevel VERBOSE
EOF
        nsenter --net="/run/netns/$ns" /usr/sbin/sshd -D -f "$work/sshd/$name.conf" \
            -E "$work/sshd/$name.log" &
        sshd_pids+=($!)
        printf '[%s]:%s %s\n' "$far" "$port" "$(cat "$work/sshd/host-$name.pub")" \
            >>"$work/client/known_hosts"
        # One shard at a time on each host, so that both get some.
        printf '1/ssh -F %s -p %s %s@%s\n' "$work/client/config" "$port" "$ssh_user" "$far" \
            >>"$work/hosts/logins"
    done
    local names=(a b)
    for ((i = 0; i < 2; i++)); do
        name=${names[$i]}
        deadline=$((SECONDS + 30))
        until grep -q "Server listening on" "$work/sshd/$name.log" 2>/dev/null; do
            if ! kill -0 "${sshd_pids[$i]}" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
                say "FAIL: the sshd of host $name did not start:"
                cat "$work/sshd/$name.log" >&2 || true
                exit 1
            fi
            sleep 0.1
        done
    done
    chown -R "$checks_user" "$work/client"
    chmod 0600 "$work/client/config" "$work/client/id"
    mv "$work/hosts/logins" "$work/hosts/sshloginfile"
}

checks_user=""
if [ "$(id -u)" -eq 0 ]; then
    if ! id -u "$test_user" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$test_user"
        created_users+=("$test_user")
    fi
    if runuser -u "$test_user" -- test -x "$work/bin/quorvel-harvest"; then
        checks_user=$test_user
    else
        say "$test_user cannot run what is in $work: the checks run as root"
        checks_user=root
    fi
    # Any step that fails here ends the test as failed (set -e), the trap undoing the rest.
    setup_hosts
else
    checks_user=$(id -un)
    skip_hosts "not root: the hosts need network namespaces and sshd"
fi
chown -R "$checks_user" "$work/t" "$work/home"

# In the background, so that a signal here is taken at once, not once the checks end.
as_user=()
[ "$checks_user" = "$(id -un)" ] || as_user=(runuser -u "$checks_user" --)
"${as_user[@]}" env HOME="$work/home" bash "$work/bin/parallel_test.sh" --as-test-user \
    "$work/bin/quorvel-harvest" "$work" &
checks=$!
status=0
wait "$checks" || status=$?
checks=""
if [ "$status" -ne 0 ] && [ -d "$work/sshd" ]; then
    for log in "$work"/sshd/*.log; do
        say "--- $log"
        tail -n 20 "$log" >&2 || true
    done
fi
exit "$status"
