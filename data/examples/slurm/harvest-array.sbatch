#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# One part of a harvest as a Slurm job array: task I of an array of N writes part I of N of
# the inputs, cut by bytes as quorvel-harvest --shard cuts them. join-parts.sh puts the parts
# together afterwards; submit-harvest.sh submits both.
#
#   QUORVEL_PARTS=DIR sbatch --array=0-$((N-1)) --cpus-per-task=C harvest-array.sbatch \
#       [HARVEST OPTIONS] INPUT...
#
# Environment:
#   QUORVEL_PARTS    the parts folder (required, made if missing). Task I writes there
#                    part-IIIII.FORMAT (the links, FORMAT being lines, records, csv or jsonl as
#                    -f says) and part-IIIII.json (the run's report), I with 5 digits.
#   QUORVEL_HARVEST  the harvester to run (default: quorvel-harvest from PATH).
#   QUORVEL_PART_COUNT  the harvest's number of parts, N (submit-harvest.sh sets it): a task of
#                    an array of another size is refused, as it would cut the inputs otherwise.
#
# The arguments are quorvel-harvest's options and inputs, the same for every task; relative
# paths are taken from the folder the job was submitted in. This script adds --shard slurm, -j
# (the task's CPUs, --cpus-per-task, 1 without it), -o and --report, so those may not be given.
#
# A task that runs again (requeued after its node was lost, or by scontrol requeue JOB_I once
# its input is mended) writes its part again from the start: its old part and report are removed first, so what
# the folder holds is always what the latest run of that part gave. The harvester writes both
# complete or not at all, so a task killed halfway leaves no part behind it.
#
# The exit status is the harvester's: 0, 1 if some input of the part could not be harvested
# (its report names it), 2 for wrong arguments.
#
#SBATCH --job-name=quorvel-harvest
#SBATCH --requeue

set -u

fail() {
    printf 'harvest-array: %s\n' "$*" >&2
    exit 2
}

parts=${QUORVEL_PARTS:-}
harvest=${QUORVEL_HARVEST:-quorvel-harvest}
[ -n "$parts" ] || fail "QUORVEL_PARTS is not set: name the parts folder with it"
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ] || [ -z "${SLURM_ARRAY_TASK_COUNT:-}" ]; then
    fail "not a task of a job array: submit with sbatch --array=0-\$((N-1))"
fi
[ $# -gt 0 ] || fail "no inputs: give quorvel-harvest's options and inputs as arguments"

# The format names the part's file; the options this script sets itself are refused, since
# a second -o or --shard would make the parts disagree with each other.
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
        -o | --output | -o?* | --output=* | --shard | --shard=* | --report | --report=*)
            fail "$arg: this script sets -o, --shard and --report itself" ;;
        -j | --jobs | -j?* | --jobs=*)
            fail "$arg: the task's CPUs set -j: give sbatch --cpus-per-task instead" ;;
        --edition | -g | --glob | --inputs-from) expect=value ;;
    esac
done
case $format in
    lines | records | csv | jsonl) ;;
    *) fail "unknown format '$format': lines, records, csv or jsonl" ;;
esac

# An array of other size than the harvest's parts (a task submitted again alone, --array=5)
# would harvest another cut of the inputs: refused, before anything is removed.
if [ -n "${QUORVEL_PART_COUNT:-}" ] && [ "$QUORVEL_PART_COUNT" != "$SLURM_ARRAY_TASK_COUNT" ]; then
    fail "this array has $SLURM_ARRAY_TASK_COUNT tasks, the harvest $QUORVEL_PART_COUNT parts: run a part again with scontrol requeue ${SLURM_ARRAY_JOB_ID:-JOB}_${SLURM_ARRAY_TASK_ID}, in its own array"
fi
part=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-0}))
name=$(printf 'part-%05d' "$part")
jobs=${SLURM_CPUS_PER_TASK:-1}

mkdir -p -- "$parts" || fail "cannot make the parts folder $parts"
rm -f -- "$parts/$name.$format" "$parts/$name.json"

# Which node ran which attempt, for whoever reads the log after a node was lost.
printf 'harvest-array: part %d of %d, job %s_%s, on %s (node %s), %d CPUs, restart %s\n' \
    "$part" "$SLURM_ARRAY_TASK_COUNT" "${SLURM_ARRAY_JOB_ID:-?}" "$SLURM_ARRAY_TASK_ID" \
    "$(uname -n)" "${SLURMD_NODENAME:-?}" "$jobs" "${SLURM_RESTART_COUNT:-0}" >&2

"$harvest" --shard slurm -j "$jobs" -o "$parts/$name.$format" --report "$parts/$name.json" "$@"
status=$?
printf 'harvest-array: part %d: exit status %d\n' "$part" "$status" >&2
exit "$status"
