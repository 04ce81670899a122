#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Harvests one batch as N shards with GNU parallel, on this machine or on several, then joins
# the shards' outputs in order into one file that is byte for byte what a single
#   quorvel-harvest -f FORMAT -o OUTPUT ARGS...
# would have written (for csv: one header line, then the same rows).
#
#   harvest-parallel.sh -n SHARDS -o OUTPUT [OPTIONS] -- HARVESTER-ARGS... INPUT...
#
#   -n, --shards N          cut the inputs into N parts (quorvel-harvest --shard I/N)
#   -o, --output FILE       the joined output, written complete or not at all
#   -f, --format FORMAT     lines, records, csv or jsonl (default lines)
#   -j, --jobs THREADS      each shard works on THREADS pages at once (quorvel-harvest -j)
#   -P, --slots K           shards at once on each host (default: the host's cores / THREADS
#                           with -j, else 1, as a shard without -j takes every core)
#   -d, --parts DIR         where the shards' outputs, reports and the joblog go
#                           (default OUTPUT.parts)
#   --sshloginfile FILE     run the shards on the hosts FILE lists (GNU parallel's format)
#   --harvester PATH        the harvester to run (default quorvel-harvest on PATH)
#
# Each shard I runs as
#   quorvel-harvest --shard I/N -f FORMAT -o DIR/part-I.EXT --report DIR/part-I.json ARGS...
# under `parallel --joblog DIR/joblog --resume-failed`. The output is joined only when every
# shard has succeeded. When one fails, the script says which and exits 1, leaving OUTPUT as it
# was; running the very same command again reruns only the shards that failed (that is what
# --resume-failed does with the joblog) and then joins. DIR remembers the run's shards, format,
# arguments and folder, and a different run is refused there: the parts would not fit together.
#
# Several machines: the shards run over ssh on the hosts of --sshloginfile (a line a host, such
# as `8/me@host1`, `ssh -p 2222 me@host2`, or `:` for this machine). This script assumes a
# shared file system: the inputs, DIR and the harvester are at the same paths on every host,
# and each shard starts in this folder there (--workdir), so relative paths mean the same. It
# moves no file itself: with --transferfile and --return, parallel could copy each shard's
# inputs out and its output back, but a shard's inputs are known only to the harvester, which
# cuts the list by bytes, so every host would need all the inputs anyway. The hosts need
# passwordless ssh and perl (parallel runs its wrapper there). The shards take this shell's
# locale along (--sort sorts in it): it must be installed on every host.
#
# The other form, for many small-to-medium archives: one command a file rather than a shard,
# which spreads work as it comes free, without cutting by bytes. Each file's output is a part,
# joined in the order the harvester walks a folder (names sorted by their bytes, depth first):
#   cd CORPUS && find . -type f -name '*.warc.gz' -print0 | LC_ALL=C sort -z |
#       parallel -0 --joblog PARTS/joblog --resume-failed \
#           quorvel-harvest -q -f records -o PARTS/{#}.txt {}
# then, when every job succeeded, cat PARTS/1.txt PARTS/2.txt ... (in {#} order) into a
# temporary file beside the output and mv it there. find's order is not quite the harvester's
# walk where a folder's name is a prefix of another's; the shards here have no such catch.
#
# Exit status: 0 joined, 1 a shard failed or the parts could not be joined, 2 wrong usage.

set -euo pipefail

me=${0##*/}

usage() {
    sed -n '/^#   harvest-parallel.sh/,/^#   --harvester/s/^# \{0,1\}//p' "$0"
}

fail_usage() {
    echo "$me: $1" >&2
    echo "Usage: $me -n SHARDS -o OUTPUT [OPTIONS] -- HARVESTER-ARGS... INPUT... (--help)" >&2
    exit 2
}

die() {
    echo "$me: $1" >&2
    exit 1
}

shards=""
output=""
format=lines
threads=""
slots=""
parts=""
sshloginfile=""
harvester=quorvel-harvest

need_value() {
    [ "$2" -ge 2 ] || fail_usage "$1 needs a value"
}

while [ $# -gt 0 ]; do
    case $1 in
    -h | --help)
        usage
        exit 0
        ;;
    -n | --shards) need_value "$1" $#; shards=$2; shift 2 ;;
    -o | --output) need_value "$1" $#; output=$2; shift 2 ;;
    -f | --format) need_value "$1" $#; format=$2; shift 2 ;;
    -j | --jobs) need_value "$1" $#; threads=$2; shift 2 ;;
    -P | --slots) need_value "$1" $#; slots=$2; shift 2 ;;
    -d | --parts) need_value "$1" $#; parts=$2; shift 2 ;;
    --sshloginfile) need_value "$1" $#; sshloginfile=$2; shift 2 ;;
    --harvester) need_value "$1" $#; harvester=$2; shift 2 ;;
    --)
        shift
        break
        ;;
    *) fail_usage "unknown option $1 (the harvester's arguments go after --)" ;;
    esac
done
harvest_args=("$@")

positive() {
    [[ $1 =~ ^[1-9][0-9]*$ ]]
}
positive "$shards" || fail_usage "-n SHARDS must be a whole number from 1"
[ -n "$output" ] || fail_usage "-o OUTPUT is needed: the joined output goes to a file"
[ -z "$threads" ] || positive "$threads" || fail_usage "-j THREADS must be a whole number from 1"
[ -z "$slots" ] || positive "$slots" || fail_usage "-P K must be a whole number from 1"
case $format in
lines | records) ext=txt ;;
csv) ext=csv ;;
jsonl) ext=jsonl ;;
*) fail_usage "-f FORMAT is lines, records, csv or jsonl" ;;
esac
[ ${#harvest_args[@]} -gt 0 ] || fail_usage "no input given (after --)"
if [ -n "$sshloginfile" ]; then
    [ -r "$sshloginfile" ] || fail_usage "cannot read $sshloginfile"
fi

# What this script sets for each shard cannot also come from the arguments: two of them would
# not make one run. Past the harvester's own --, everything is an input.
for arg in "${harvest_args[@]}"; do
    case $arg in
    --) break ;;
    -o* | --output | --output=* | -f* | --format | --format=* | --shard | --shard=* | \
        --report | --report=*)
        fail_usage "give $arg to this script, not after -- (it sets it for each shard)"
        ;;
    -j* | --jobs | --jobs=*)
        fail_usage "give the threads of each shard as this script's -j, not after --"
        ;;
    esac
done
# parallel would read {}, {.}, {#} and the like in an argument as its own and replace them.
for arg in "${harvest_args[@]}"; do
    case $arg in
    *\{*\}*)
        fail_usage "\"$arg\" would be taken for a GNU parallel replacement string; list such inputs in a file for --inputs-from"
        ;;
    esac
done

command -v parallel >/dev/null || die "GNU parallel is not installed"
# A harvester given as a path is given as an absolute one, so that it is the same on every
# host; a bare name is looked up on each host's PATH.
if [[ $harvester == */* ]]; then
    [ -x "$harvester" ] || fail_usage "$harvester is not an executable"
    harvester=$(cd "$(dirname "$harvester")" && pwd)/${harvester##*/}
elif [ -z "$sshloginfile" ]; then
    command -v "$harvester" >/dev/null || die "$harvester is not on PATH"
fi

absolute() {
    case $1 in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s/%s\n' "$PWD" "$1" ;;
    esac
}
output=$(absolute "$output")
[ -n "$parts" ] || parts=$output.parts
parts=$(absolute "$parts")
out_dir=$(dirname "$output")
[ -d "$out_dir" ] || die "no folder $out_dir for $output"
mkdir -p "$parts"
# One run at a time in a parts folder: two would write the same parts and joblog.
if command -v flock >/dev/null; then
    exec 9>>"$parts/lock"
    flock -n 9 || die "another run is using $parts"
fi

# The run the parts belong to: what decides their bytes. Threads, slots and hosts may change
# between a run and its rerun; this may not.
run_key=$(printf '%q ' "shards=$shards" "format=$format" "folder=$PWD" -- "${harvest_args[@]}")
key_file=$parts/run
if [ -e "$key_file" ]; then
    [ "$(cat "$key_file")" = "$run_key" ] ||
        die "$parts holds the parts of another run ($(cat "$key_file")): remove it or give another -d"
elif [ -e "$parts/joblog" ]; then
    die "$parts has a joblog but no record of its run: remove it or give another -d"
else
    printf '%s\n' "$run_key" >"$key_file.tmp"
    mv -f "$key_file.tmp" "$key_file"
fi

if [ -z "$slots" ]; then
    if [ -n "$threads" ]; then
        # A share of each host's cores: parallel rounds it, and runs at least one.
        slots=$((100 / threads))%
        [ "$slots" != 0% ] || slots=1
    else
        slots=1
    fi
fi

harvest=("$harvester" --shard "{}/$shards" -f "$format" -o "$parts/part-{}.$ext"
    --report "$parts/part-{}.json")
[ -z "$threads" ] || harvest+=(-j "$threads")
harvest+=("${harvest_args[@]}")

run=(parallel --joblog "$parts/joblog" --resume-failed --jobs "$slots" --tagstring "shard {}:")
if [ -n "$sshloginfile" ]; then
    run+=(--sshloginfile "$sshloginfile" --workdir "$PWD"
        --env LANG --env LC_ALL --env LC_COLLATE --env LC_CTYPE)
fi

# The last line of each shard in the joblog is its latest run (a rerun adds a line):
# "index<TAB>exit value<TAB>signal<TAB>host" for each shard that has one.
latest_runs() {
    awk -F '\t' 'NR > 1 && $1 ~ /^[0-9]+$/ { last[$1] = ($1 - 1) "\t" $7 "\t" $8 "\t" $2 }
        END { for (seq in last) print last[seq] }' "$parts/joblog" | sort -n
}

mapfile -t indices < <(seq 0 $((shards - 1)))
status=0
"${run[@]}" -q "${harvest[@]}" ::: "${indices[@]}" || status=$?

failed=0
declare -A done_ok=()
if [ -e "$parts/joblog" ]; then
    while IFS=$'\t' read -r index exitval signal host; do
        if [ "$exitval" = 0 ] && [ "$signal" = 0 ]; then
            done_ok[$index]=1
        else
            failed=$((failed + 1))
            how="exit value $exitval"
            [ "$signal" = 0 ] || how="signal $signal"
            echo "$me: shard $index of $shards failed ($how, on ${host/#:/this machine})" >&2
        fi
    done < <(latest_runs)
fi
missing=0
for ((i = 0; i < shards; i++)); do
    [ -n "${done_ok[$i]:-}" ] || missing=$((missing + 1))
done
if [ "$status" -ne 0 ] || [ "$missing" -ne 0 ]; then
    if [ "$failed" -eq 0 ]; then
        echo "$me: parallel ended with status $status, $missing of $shards shards not done" >&2
    else
        echo "$me: $failed of $shards shards failed: $output not written" >&2
    fi
    echo "$me: when the cause is fixed, run the same command again: only the shards not done run" >&2
    exit 1
fi

# Each part must be there and be the part its report says, of a run that had no failure: a
# part lost or overwritten since its shard ran is not joined.
pages=0
links=0
# A number of the report's top level. A key there follows { or , while any quote inside a
# string (a failure's input or problem) follows its backslash.
json_number() {
    { grep -oE "[{,][[:space:]]*\"$1\"[[:space:]]*:[[:space:]]*[0-9]+" "$2" || true; } |
        sed -n '1s/.*[^0-9]//p'
}
for ((i = 0; i < shards; i++)); do
    report=$parts/part-$i.json
    if [ ! -f "$parts/part-$i.$ext" ] || [ ! -f "$report" ]; then
        die "shard $i succeeded but its part or report is gone from $parts: remove $parts and run again"
    fi
    if [ "$(json_number part "$report")" != "$i" ] ||
        [ "$(json_number parts "$report")" != "$shards" ] ||
        [ "$(json_number status "$report")" != 0 ]; then
        die "$report is not the report of a successful shard $i of $shards"
    fi
    n=$(json_number pages "$report")
    pages=$((pages + ${n:-0}))
    n=$(json_number links "$report")
    links=$((links + ${n:-0}))
done

# Joined beside the output and moved onto it: a reader sees the old file or the whole new one.
joined=""
cleanup() {
    [ -z "$joined" ] || rm -f "$joined"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
joined=$(mktemp "$out_dir/.${output##*/}.XXXXXX")
{
    header_done=""
    for ((i = 0; i < shards; i++)); do
        part=$parts/part-$i.$ext
        if [ "$format" = csv ] && [ -n "$header_done" ]; then
            tail -n +2 "$part"
        else
            cat "$part"
        fi
        # Each csv part starts with the header line; the first one that has it gives it.
        [ ! -s "$part" ] || header_done=1
    done
} >"$joined"
chmod "$(printf '%o' $((0666 & ~$(umask))))" "$joined"
mv -f "$joined" "$output"
joined=""
echo "$me: $shards shards joined into $output: $pages pages, $links links" >&2
