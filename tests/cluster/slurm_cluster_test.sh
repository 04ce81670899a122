#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# The Slurm recipes of data/examples/slurm on a real cluster on this machine (slurm_cluster.sh:
# a slurmctld and three slurmd's in network namespaces of their own), run as a user runs them:
#
#   a. an array over the three nodes joins to the very bytes of one quorvel-harvest run, in
#      records and in csv;
#   b. a node lost while its tasks run: Slurm runs them again on the others, the join is still
#      those bytes, the parts folder holds nothing else, and the node, once back, runs jobs;
#   c. a task whose input cannot be read fails with status 1, its report and log name the
#      input, the other tasks complete, and the join refuses, naming the part;
#   d. the input mended and the task requeued, the parts join to those bytes; a task submitted
#      alone (--array=5) is refused rather than harvest the wrong part.
#
#   slurm_cluster_test.sh HARVESTER
#
# Needs root (namespaces); the jobs are the unprivileged user quorvel-test's. Exits 77 when
# this machine cannot make the cluster, saying why.

set -u

if [ $# -ne 1 ]; then
    echo "usage: slurm_cluster_test.sh HARVESTER" >&2
    exit 2
fi
here=$(cd -- "$(dirname -- "$0")" && pwd)
recipes=$(cd -- "$here/../../data/examples/slurm" && pwd)
harvest_data="$here/../../bench/harvest_data.py"
harvester=$(readlink -f -- "$1")
[ -x "$harvester" ] || { echo "FAIL: $1 is not an executable" >&2; exit 1; }

# shellcheck source=SCRIPTDIR/slurm_cluster.sh
source "$here/slurm_cluster.sh"

skip() {
    echo "SKIP: $*"
    exit 77
}
why=$(cluster_cannot)
[ -z "$why" ] || skip "$why"
if ! id -u "$CLUSTER_USER" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$CLUSTER_USER" ||
        skip "cannot make the user $CLUSTER_USER"
fi
command -v python3 >/dev/null || skip "no python3 to make the inputs"

# The same collation for the harvest in one process and in the tasks, which inherit it.
export LC_ALL=C.UTF-8
started=$SECONDS
work=$(mktemp -d /tmp/quorvel-cluster.XXXXXX)
chmod 755 "$work"
# The jobs start in the folder they are submitted from: one the test user may enter.
cd "$work" || exit 1
finish() {
    cluster_stop
    rm -rf -- "$work"
}
trap finish EXIT
trap 'exit 1' HUP INT TERM

step() { printf '[%s +%3ds] %s\n' "$(date +%T)" "$((SECONDS - started))" "$*"; }
fail() {
    printf 'FAIL: %s\n' "$*"
    if [ -f "$work/node-states" ]; then
        echo "--- the lost node's states as polled (last)"
        tail -n 5 "$work/node-states"
    fi
    if [ -n "${CLUSTER_DIR:-}" ] && [ -d "$CLUSTER_DIR" ]; then
        echo "--- squeue / sinfo"
        cluster_run squeue -a 2>&1 | head -n 40
        cluster_run sinfo 2>&1
        echo "--- slurmctld.log (end)"
        tail -n 40 "$CLUSTER_DIR/log/slurmctld.log" 2>/dev/null
    fi
    exit 1
}

# Jobs, as scontrol knows them (ended jobs stay known: MinJobAge).
job_field() { # JOB FIELD: of a job, or of the array's first record
    cluster_run scontrol -o show job "$1" 2>/dev/null | head -n 1 | tr ' ' '\n' |
        sed -n "s/^$2=//p"
}
job_ended() { # JOB
    case $(job_field "$1" JobState) in
        COMPLETED | FAILED | CANCELLED | TIMEOUT | NODE_FAIL | OUT_OF_MEMORY | BOOT_FAIL | \
            DEADLINE | PREEMPTED) return 0 ;;
    esac
    return 1
}
# The array's tasks, one a line: task state exit-code batch-host restarts.
array_tasks() { # ARRAY_JOB
    cluster_run scontrol -o show job "$1" 2>/dev/null | awk '{
        delete f
        for (i = 1; i <= NF; i++) { n = index($i, "="); if (n) f[substr($i, 1, n - 1)] = substr($i, n + 1) }
        print f["ArrayTaskId"], f["JobState"], f["ExitCode"], f["BatchHost"], f["Restarts"]
    }' | sort -n
}
array_ended() { # ARRAY_JOB COUNT: every task split off and ended
    local tasks
    tasks=$(array_tasks "$1")
    [ "$(printf '%s\n' "$tasks" | awk '$2 ~ /^(COMPLETED|FAILED|CANCELLED|TIMEOUT|NODE_FAIL|OUT_OF_MEMORY|BOOT_FAIL|DEADLINE|PREEMPTED)$/ && $1 ~ /^[0-9]+$/' | wc -l)" -eq "$2" ]
}

# The harvest as the user runs it: the test user's, with the tasks' harvester.
submit() { # DIR PARTS MAX CPUS HARVEST-ARGS...: prints the array's and the join's ids
    local dir=$1 count=$2 max=$3 cpus=$4
    shift 4
    mkdir -p "$dir"
    chown "$CLUSTER_USER" "$dir"
    cluster_user env QUORVEL_HARVEST="$work/bin/quorvel-harvest" LC_ALL="$LC_ALL" \
        "$recipes/submit-harvest.sh" -n "$count" -m "$max" -c "$cpus" -d "$dir/parts" \
        -o "$dir/parts/$(basename "$dir").out" -l "$dir/logs" -- "$@" >"$dir/submitted" ||
        fail "submit-harvest.sh failed in $dir"
    ARRAY_JOB=$(sed -n 's/^ARRAY_JOB=//p' "$dir/submitted")
    JOIN_JOB=$(sed -n 's/^JOIN_JOB=//p' "$dir/submitted")
    if [ -z "$ARRAY_JOB" ] || [ -z "$JOIN_JOB" ]; then fail "submit-harvest.sh printed no job ids"; fi
}
reference() { # OUT HARVEST-ARGS...: the one-process run
    local out=$1
    shift
    runuser -u "$CLUSTER_USER" -- env LC_ALL="$LC_ALL" "$work/bin/quorvel-harvest" -q "$@" \
        >"$out" || fail "the one-process run failed: $*"
    [ -s "$out" ] || fail "the one-process run gave nothing: $*"
}
nodes_in_logs() { # LOGS: the distinct nodes the tasks ran on
    cat "$1"/harvest-*.log | sed -n 's/^harvest-array: part .* on \(qn[0-9]*\) .*/\1/p' | sort -u
}
# Exactly the parts, their reports and the joined output: no temporaries, nothing twice.
check_parts_folder() { # PARTS COUNT FORMAT OUTPUT-NAME
    local i want have
    want=$( {
        for ((i = 0; i < $2; i++)); do printf 'part-%05d.%s\npart-%05d.json\n' "$i" "$3" "$i"; done
        echo "$4"
    } | sort)
    have=$(find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
    [ "$want" = "$have" ] ||
        fail "the parts folder $1 holds other files than the parts: $(diff <(echo "$want") <(echo "$have") | grep '^[<>]' | tr '\n' ' ')"
}

step "making the cluster in $work"
mkdir -p "$work/bin" "$work/corpus/archives" "$work/corpus/big" "$work/runs"
# The harvester and the recipes where the test user reaches them, wherever the tree is.
cp -- "$harvester" "$work/bin/quorvel-harvest"
mkdir -p "$work/recipes"
cp -- "$recipes"/harvest-array.sbatch "$recipes"/join-parts.sh "$recipes"/submit-harvest.sh \
    "$work/recipes/"
chmod 755 "$work/bin" "$work/bin/quorvel-harvest" "$work/recipes" "$work/recipes"/*
recipes="$work/recipes"
"$work/bin/quorvel-harvest" --help 2>&1 | grep -q -- '--shard' ||
    fail "$harvester has no --shard option"
cluster_start "$work/cluster" || fail "the cluster did not start"
step "cluster up: $(cluster_run sinfo -h -o '%D nodes %T %N' | tr '\n' ' ')"

step "making the inputs"
python3 "$harvest_data" pages "$work/corpus/pages" 300 || fail "harvest_data.py pages"
python3 "$harvest_data" warc "$work/corpus/archives/a.warc.gz" 1.5 >/dev/null || fail "warc"
python3 "$harvest_data" warc "$work/corpus/archives/b.warc.gz" 0.5 >/dev/null || fail "warc"
python3 "$harvest_data" warc "$work/corpus/big/huge.warc.gz" 50 >/dev/null || fail "warc"
# An archive without compression: the records of one with a gzip member each, inflated.
python3 - "$work/corpus/archives/a.warc.gz" "$work/corpus/archives/c.warc" <<'EOF' || fail "c.warc"
import gzip, sys
with gzip.open(sys.argv[1]) as source, open(sys.argv[2], "wb") as out:
    out.write(source.read())
EOF
# A few small pages of other shapes among the big ones.
printf '<html><body>no anchors at all</body></html>\n' >"$work/corpus/pages/empty.html"
seq 1 400 | awk '{ printf "<a href=\"/r%d\">r %d</a>\n", $1, $1 }' >"$work/corpus/pages/list.html"
printf '<p><a href="https://example.org/%%C3%%A9t%%C3%%A9">été</a> <a href=x.html>x</a></p>\n' \
    >"$work/corpus/pages/accents.html"
chmod -R a+rX "$work/corpus"
corpus_bytes=$(du -sb "$work/corpus" | cut -f1)
big_bytes=$(stat -c %s "$work/corpus/big/huge.warc.gz")
step "inputs: $(find "$work/corpus" -type f | wc -l) files, $((corpus_bytes / 1000000)) MB, of which huge.warc.gz $((big_bytes / 1000000)) MB"
[ $((big_bytes * 2)) -gt "$corpus_bytes" ] || fail "the big archive is not most of the bytes"

step "one-process runs, the references"
reference "$work/reference.records" -f records "$work/corpus"
reference "$work/reference.csv" -f csv "$work/corpus"
reference "$work/reference.jsonl" -f jsonl --resolve --sort -j 4 "$work/corpus"

# a. ---------------------------------------------------------------------------------------
step "a. arrays of 12 tasks in records and csv over the three nodes"
submit "$work/runs/records" 12 12 1 -f records "$work/corpus"
records_array=$ARRAY_JOB records_join=$JOIN_JOB
submit "$work/runs/csv" 12 12 2 -f csv "$work/corpus"
csv_array=$ARRAY_JOB csv_join=$JOIN_JOB
step "a. submitted: records array $records_array join $records_join, csv array $csv_array join $csv_join"
cluster_wait 100 "the records join" job_ended "$records_join" || fail "the records harvest did not end"
cluster_wait 100 "the csv join" job_ended "$csv_join" || fail "the csv harvest did not end"
for format in records csv; do
    run="$work/runs/$format"
    array=$(sed -n 's/^ARRAY_JOB=//p' "$run/submitted")
    join=$(sed -n 's/^JOIN_JOB=//p' "$run/submitted")
    [ "$(job_field "$join" JobState)" = COMPLETED ] ||
        fail "the $format join ended $(job_field "$join" JobState): $(cat "$run"/logs/join-*.log)"
    bad=$(array_tasks "$array" | awk '$2 != "COMPLETED" || $3 != "0:0"')
    [ -z "$bad" ] || fail "$format tasks that did not complete: $bad"
    [ "$(array_tasks "$array" | wc -l)" -eq 12 ] || fail "$format: not 12 tasks"
    nodes=$(nodes_in_logs "$run/logs")
    [ "$(echo "$nodes" | wc -l)" -ge 2 ] || fail "the $format tasks ran on one node only: $nodes"
    cmp "$work/reference.$format" "$run/parts/$format.out" ||
        fail "the joined $format differs from the one-process run"
    check_parts_folder "$run/parts" 12 "$format" "$format.out"
    step "a. $format: 12 tasks on $(echo "$nodes" | tr '\n' ' ')joined = the one-process run ($(stat -c %s "$run/parts/$format.out") bytes)"
done

# b. ---------------------------------------------------------------------------------------
# The parts are cut by bytes and the big archive makes a part of its own, sorted on one CPU for
# seconds: the node running it is the one lost, while it runs.
step "b. an array of 16 tasks, one CPU each; the node running the longest part is to be lost"
submit "$work/runs/lost" 16 16 1 -f jsonl --resolve --sort "$work/corpus"
lost_array=$ARRAY_JOB lost_join=$JOIN_JOB
long_running_node() { # the node of a task of the array running for a second or more
    lost=$(cluster_run squeue -h -j "$lost_array" -t R -o '%N %M' 2>/dev/null |
        awk '$2 != "0:00" { print $1; exit }')
    [ -n "$lost" ]
}
lost="" lost_tasks=""
for attempt in 1 2 3; do
    cluster_wait 60 "a task of the array running for a second" long_running_node ||
        fail "no task of the array ran for a second: the parts are too small to lose a node under"
    cluster_cut_link "$lost"
    lost_at=$(date +%s.%N)
    # The controller's view once the link is cut: the tasks it holds for running there.
    sleep 1
    lost_tasks=$(cluster_run squeue -h -j "$lost_array" -w "$lost" -t R -o %K | sort -n | tr '\n' ' ')
    [ -n "${lost_tasks// /}" ] && break
    # They ended just before the cut: the link goes up again and the next ones are waited for.
    step "b. the tasks on $lost ended as its link was cut (attempt $attempt): again"
    cluster_mend_link "$lost"
done
[ -n "${lost_tasks// /}" ] || fail "never caught a task running on the node to lose"
cluster_kill_node "$lost"
step "b. $lost lost (link down, its processes killed) with tasks $lost_tasks running there"
cluster_wait 90 "the array to end" array_ended "$lost_array" 16 || fail "the array did not end after $lost was lost"
array_end=$(date +%s.%N)
cluster_wait 60 "the join" job_ended "$lost_join" || fail "the join did not end"
join_end=$(date +%s.%N)
run="$work/runs/lost"
[ "$(job_field "$lost_join" JobState)" = COMPLETED ] ||
    fail "the join ended $(job_field "$lost_join" JobState): $(cat "$run"/logs/join-*.log)"
bad=$(array_tasks "$lost_array" | awk '$2 != "COMPLETED" || $3 != "0:0"')
[ -z "$bad" ] || fail "tasks that did not complete: $bad"
for task in $lost_tasks; do
    read -r _ _ _ host restarts < <(array_tasks "$lost_array" | awk -v t="$task" '$1 == t')
    [ "${restarts:-0}" -ge 1 ] || fail "task $task, lost with $lost, was not run again (restarts ${restarts:-?})"
    [ "$host" != "$lost" ] || fail "task $task ended on $lost, which was down"
    step "b. task $task ran again on $host (restarts $restarts)"
done
cmp "$work/reference.jsonl" "$run/parts/lost.out" ||
    fail "the joined jsonl after the loss differs from the one-process run"
check_parts_folder "$run/parts" 16 jsonl lost.out
step "b. joined = the one-process run; the parts folder holds the 16 parts, their reports and the output only"
awk -v node="$lost" -v lost="$lost_at" -v array="$array_end" -v join="$join_end" 'BEGIN {
    printf "b. from the loss of %s: array ended after %.1f s, joined output after %.1f s\n",
        node, array - lost, join - lost }'

is_down() {
    local state
    state=$(cluster_node_state "$lost")
    echo "$(date +%T.%N) $lost: ${state:-no answer}" >>"$work/node-states"
    case $state in down*) return 0 ;; esac
    return 1
}
cluster_wait 60 "the controller to mark $lost down" is_down ||
    fail "$lost never marked down: $(cluster_run sinfo -h -n "$lost" -o %T 2>&1)"
step "b. $lost is $(cluster_node_state "$lost"); bringing it back"
cluster_restore_node "$lost"
cluster_wait 60 "$lost back in service" cluster_node_is "$lost" idle ||
    fail "$lost did not return to service: $(cluster_node_state "$lost")"
mkdir -p "$work/runs/pinned" && chown "$CLUSTER_USER" "$work/runs/pinned"
pinned=$(cluster_user sbatch --parsable -w "$lost" -o "$work/runs/pinned/%j.log" --wrap hostname) ||
    fail "cannot submit a job to $lost"
pinned=${pinned%%;*}
cluster_wait 60 "the job pinned to $lost" job_ended "$pinned" || fail "the job on $lost did not end"
[ "$(job_field "$pinned" JobState)" = COMPLETED ] || fail "the job on $lost: $(job_field "$pinned" JobState)"
[ "$(cat "$work/runs/pinned/$pinned.log")" = "$lost" ] || fail "the pinned job did not run on $lost"
step "b. $lost is back: job $pinned ran there"

# c. ---------------------------------------------------------------------------------------
unreadable=$(find "$work/corpus/pages" -name 'page00150.html')
[ -n "$unreadable" ] || fail "no page00150.html in the inputs"
chmod 000 "$unreadable"
step "c. an array of 8 tasks with $unreadable unreadable"
submit "$work/runs/failing" 8 8 1 -f records "$work/corpus"
failing_array=$ARRAY_JOB failing_join=$JOIN_JOB
run="$work/runs/failing"
cluster_wait 90 "the array to end" array_ended "$failing_array" 8 || fail "the array did not end"
tasks=$(array_tasks "$failing_array")
failed=$(echo "$tasks" | awk '$3 != "0:0"')
[ "$(echo "$failed" | grep -c .)" -eq 1 ] || fail "not exactly one task failed: $tasks"
read -r failed_task failed_state failed_code _ <<<"$failed"
if [ "$failed_state" != FAILED ] || [ "$failed_code" != 1:0 ]; then
    fail "task $failed_task ended $failed_state with $failed_code, not FAILED with status 1"
fi
[ "$(echo "$tasks" | awk '$2 == "COMPLETED" && $3 == "0:0"' | wc -l)" -eq 7 ] ||
    fail "the other 7 tasks did not all complete: $tasks"
failed_part=$(printf 'part-%05d' "$failed_task")
grep -qF "$unreadable" "$run/parts/$failed_part.json" ||
    fail "the report $failed_part.json does not name $unreadable: $(cat "$run/parts/$failed_part.json")"
grep -q '"status"[[:space:]]*:[[:space:]]*1' "$run/parts/$failed_part.json" ||
    fail "the report $failed_part.json does not say status 1"
grep -qF "$unreadable" "$run/logs/harvest-${failing_array}_$failed_task.log" ||
    fail "the log of task $failed_task does not name $unreadable"
step "c. task $failed_task failed with status 1; its report and log name the input; 7 completed"
cluster_wait 60 "the join to be given up" job_ended "$failing_join" || fail "the join still waits"
[ "$(job_field "$failing_join" JobState)" != COMPLETED ] || fail "the join ran after a failed task"
[ ! -e "$run/parts/failing.out" ] || fail "an output was written after a failed task"
refusal=$(cluster_user "$recipes/join-parts.sh" -n 8 -f records "$run/parts" "$run/parts/failing.out" 2>&1)
status=$?
[ "$status" -ne 0 ] || fail "join-parts.sh joined the parts of a failed task"
echo "$refusal" | grep -q "part $failed_task:" || fail "join-parts.sh did not name part $failed_task: $refusal"
echo "$refusal" | grep -qF "$unreadable" || fail "join-parts.sh did not name $unreadable: $refusal"
[ ! -e "$run/parts/failing.out" ] || fail "join-parts.sh left an output when it refused"
[ -z "$(find "$run/parts" -name '.quorvel-*')" ] || fail "join-parts.sh left a temporary file"
step "c. the join was $(job_field "$failing_join" JobState); join-parts.sh refused (status $status):"
printf '    %s\n' "${refusal//$'\n'/$'\n'    }"

# d. ---------------------------------------------------------------------------------------
# The way back, as the user guide tells it: the input mended, the failed task requeued (so it
# keeps its place in the array and its part), then the parts joined by hand.
chmod 644 "$unreadable"
step "d. $unreadable readable again; task $failed_task requeued"
cluster_user scontrol requeue "${failing_array}_$failed_task" ||
    fail "scontrol requeue ${failing_array}_$failed_task was refused"
task_done_again() {
    read -r _ state code _ restarts < <(array_tasks "$failing_array" | awk -v t="$failed_task" '$1 == t')
    [ "$state" = COMPLETED ] && [ "$code" = 0:0 ]
}
cluster_wait 90 "task $failed_task to complete" task_done_again ||
    fail "the requeued task did not complete: $(array_tasks "$failing_array" | awk -v t="$failed_task" '$1 == t')"
cluster_user "$recipes/join-parts.sh" -n 8 -f records "$run/parts" "$run/parts/failing.out" ||
    fail "join-parts.sh refused the parts after the task ran again"
cmp "$work/reference.records" "$run/parts/failing.out" ||
    fail "the parts joined after the rerun differ from the one-process run"
check_parts_folder "$run/parts" 8 records failing.out
step "d. task $failed_task completed; the parts joined = the one-process run"

# A task of another array (a resubmission of one task, --array=5) would take part 0 of 1: the
# array's script refuses it, and says how to run the part again.
mkdir -p "$work/runs/single/parts" && chown -R "$CLUSTER_USER" "$work/runs/single"
single=$(cluster_user env QUORVEL_PARTS="$work/runs/single/parts" QUORVEL_PART_COUNT=8 \
    QUORVEL_HARVEST="$work/bin/quorvel-harvest" sbatch --parsable --array=5 \
    -o "$work/runs/single/%A_%a.log" "$recipes/harvest-array.sbatch" -f records "$work/corpus") ||
    fail "cannot submit a single task"
single=${single%%;*}
cluster_wait 60 "the single task" job_ended "$single" || fail "the single task did not end"
[ "$(job_field "$single" ExitCode)" = 2:0 ] ||
    fail "a lone task of an array of 1 for 8 parts ended $(job_field "$single" ExitCode), not 2"
grep -q "scontrol requeue" "$work/runs/single/${single}_5.log" ||
    fail "the refusal does not say how to run the part again: $(cat "$work/runs/single/${single}_5.log")"
[ -z "$(ls -A "$work/runs/single/parts")" ] || fail "the refused task wrote into the parts folder"
step "d. a lone --array=5 of 8 parts was refused (status 2), naming scontrol requeue"

step "all done in $((SECONDS - started)) s"
echo "cluster: 4 passed, 0 failed"
