#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Submits a harvest to Slurm in N parts: a job array of harvest-array.sbatch, one part a task,
# then join-parts.sh, which starts once every task has ended well and writes the output.
#
#   submit-harvest.sh -n N -d PARTS -o OUTPUT [-m MAX] [-c CPUS] [-l LOGS] [-s SBATCH_OPTION]...
#                     -- [HARVEST OPTIONS] INPUT...
#
#   -n N       parts, so tasks in the array
#   -m MAX     at most MAX tasks running at once (default: all N)
#   -c CPUS    CPUs of each task, the harvester's -j (default 1)
#   -d PARTS   the parts folder, made if missing; it must hold no parts already
#   -o OUTPUT  the joined output, written complete or not at all
#   -l LOGS    the folder of the tasks' and the join's logs (default: the current folder)
#   -s OPTION  one more option for both sbatch calls, such as -s --partition=batch; repeatable
#
# After -- come quorvel-harvest's options and inputs, as harvest-array.sbatch takes them.
# QUORVEL_HARVEST, when set, names the harvester the tasks run. Prints the two job ids as
#   ARRAY_JOB=<id>
#   JOIN_JOB=<id>
# A task on a node that is lost is requeued (--requeue) and runs again elsewhere. If a task
# fails, the join never starts (it is cancelled); run join-parts.sh by hand to see which part
# failed, mend its input, run that task again in its array with scontrol requeue ARRAY_JOB_I,
# and once it has completed run join-parts.sh (by hand, or with sbatch) to join the parts.

set -u

usage() {
    printf 'submit-harvest: %s\n' "$*" >&2
    printf 'usage:\n' >&2
    sed -n '8,9s/^#//p' "$0" >&2
    exit 2
}

here=$(cd -- "$(dirname -- "$0")" && pwd) || exit 2
count=""
max=""
cpus=1
parts=""
output=""
logs=.
sbatch_options=()
while getopts 'n:m:c:d:o:l:s:h' option; do
    case $option in
        n) count=$OPTARG ;;
        m) max=$OPTARG ;;
        c) cpus=$OPTARG ;;
        d) parts=$OPTARG ;;
        o) output=$OPTARG ;;
        l) logs=$OPTARG ;;
        s) sbatch_options+=("$OPTARG") ;;
        h) usage "submits a harvest in parts" ;;
        *) usage "unknown option" ;;
    esac
done
shift $((OPTIND - 1))
positive() { case $1 in '' | *[!0-9]* | 0*) return 1 ;; esac; }
positive "$count" || usage "-n N: the number of parts, 1 or more"
positive "${max:=$count}" || usage "-m MAX: 1 or more"
positive "$cpus" || usage "-c CPUS: 1 or more"
[ -n "$parts" ] || usage "-d PARTS: the parts folder"
[ -n "$output" ] || usage "-o OUTPUT: the joined output"
[ $# -gt 0 ] || usage "no inputs: give them after --"

# The join names the parts by the format, as the tasks do.
format=lines
expect=""
for arg in "$@"; do
    if [ -n "$expect" ]; then
        [ "$expect" = format ] && format=$arg
        expect=""
        continue
    fi
    case $arg in
        --) break ;;
        -f | --format) expect=format ;;
        -f?*) format=${arg#-f} ;;
        --format=*) format=${arg#--format=} ;;
        --edition | -g | --glob | --inputs-from) expect=value ;;
    esac
done

mkdir -p -- "$parts" "$logs" || exit 1
parts=$(cd -- "$parts" && pwd) || exit 1
logs=$(cd -- "$logs" && pwd) || exit 1
case $output in /*) ;; *) output="$PWD/$output" ;; esac
# Parts left by another harvest would be joined with this one's or mistaken for them.
for old in "$parts"/part-[0-9][0-9][0-9][0-9][0-9]*; do
    if [ -e "$old" ]; then
        printf 'submit-harvest: %s already holds parts (%s): empty it or choose another\n' \
            "$parts" "${old##*/}" >&2
        exit 1
    fi
done

export QUORVEL_PARTS="$parts" QUORVEL_PART_COUNT="$count"
# A task's log keeps every attempt (appended, not truncated when the task runs again), so a lost
# node's attempt is still to be read after the task ran elsewhere.
array=$(sbatch --parsable --array="0-$((count - 1))%$max" --requeue --cpus-per-task="$cpus" \
    --output="$logs/harvest-%A_%a.log" --open-mode=append "${sbatch_options[@]}" \
    "$here/harvest-array.sbatch" "$@") || {
    printf 'submit-harvest: the array was not submitted\n' >&2
    exit 1
}
array=${array%%;*}
join=$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes \
    --output="$logs/join-%j.log" "${sbatch_options[@]}" \
    "$here/join-parts.sh" -n "$count" -f "$format" "$parts" "$output") || {
    printf 'submit-harvest: the join was not submitted: cancelling the array %s\n' "$array" >&2
    scancel "$array"
    exit 1
}
join=${join%%;*}
printf 'ARRAY_JOB=%s\nJOIN_JOB=%s\n' "$array" "$join"
