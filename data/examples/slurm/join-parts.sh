#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Joins the parts that harvest-array.sbatch wrote into the harvest's output, the same bytes a
# single quorvel-harvest run over all the inputs gives:
#
#   join-parts.sh -n N [-f FORMAT] PARTS OUTPUT
#
# N is the number of parts (the array's tasks), FORMAT the harvester's -f (lines unless told),
# PARTS the parts folder. Every part 0..N-1 must be there with its report, the report must be
# that part's of N and say status 0; otherwise nothing is written, each missing or failed part
# is named on standard error and the exit status is 1 (2 for wrong arguments).
#
# OUTPUT is written complete or not at all: into a hidden temporary file beside it, moved into
# place once whole. For csv each part begins with the header line; the output has it once.
#
# It runs as it is or as a Slurm job, after the array (submit-harvest.sh submits it so).
#
#SBATCH --job-name=quorvel-join

set -u

usage() {
    printf 'join-parts: %s\nusage: join-parts.sh -n N [-f lines|records|csv|jsonl] PARTS OUTPUT\n' \
        "$*" >&2
    exit 2
}

count=""
format=lines
while getopts 'n:f:h' option; do
    case $option in
        n) count=$OPTARG ;;
        f) format=$OPTARG ;;
        h) usage "joins a harvest's parts" ;;
        *) usage "unknown option" ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage "give the parts folder and the output"
parts=$1
output=$2
case $count in
    '' | *[!0-9]* | 0*) usage "-n N: the number of parts, 1 or more" ;;
esac
case $format in
    lines | records | csv | jsonl) ;;
    *) usage "unknown format '$format'" ;;
esac
[ -d "$parts" ] || { printf 'join-parts: no parts folder %s\n' "$parts" >&2; exit 1; }

# A field of a report: the reports are the harvester's own JSON, one object, and the fields
# read here are numbers and plain strings.
number_field() { # NAME REPORT
    grep -o "\"$1\"[[:space:]]*:[[:space:]]*[0-9-]*" "$2" | head -n 1 | sed 's/.*:[[:space:]]*//'
}
failed_inputs() { # REPORT: the failures' inputs and problems, one a line
    tr -d '\n' <"$1" |
        grep -o '"input"[[:space:]]*:[[:space:]]*"\([^"\\]\|\\.\)*"[[:space:]]*,[[:space:]]*"problem"[[:space:]]*:[[:space:]]*"\([^"\\]\|\\.\)*"' |
        sed 's/^"input"[[:space:]]*:[[:space:]]*"//; s/"[[:space:]]*,[[:space:]]*"problem"[[:space:]]*:[[:space:]]*"/: /; s/"$//'
}

problems=0
bad_parts=""
complain() { # PART TEXT
    printf 'join-parts: part %d: %s\n' "$1" "$2" >&2
    problems=$((problems + 1))
    case " $bad_parts " in *" $1 "*) ;; *) bad_parts="$bad_parts $1" ;; esac
}

for ((i = 0; i < count; i++)); do
    name=$(printf 'part-%05d' "$i")
    part="$parts/$name.$format"
    report="$parts/$name.json"
    [ -f "$part" ] || complain "$i" "$name.$format is missing"
    if [ ! -f "$report" ]; then
        complain "$i" "its report $name.json is missing"
        continue
    fi
    said_part=$(number_field part "$report")
    said_parts=$(number_field parts "$report")
    status=$(number_field status "$report")
    if [ "$said_part" != "$i" ] || [ "$said_parts" != "$count" ]; then
        complain "$i" "$name.json is the report of part ${said_part:-?} of ${said_parts:-?}, not of $i of $count"
    elif [ "$status" != 0 ]; then
        complain "$i" "failed, status ${status:-unknown} in $name.json"
        while IFS= read -r failure; do
            printf 'join-parts: part %d:   %s\n' "$i" "$failure" >&2
        done < <(failed_inputs "$report")
    fi
done
# A part past N is another run's, or N is wrong: joining without it would lose its links.
for extra in "$parts"/part-[0-9][0-9][0-9][0-9][0-9]*; do
    [ -e "$extra" ] || continue
    digits=${extra##*/part-}
    digits=${digits%%.*}
    case $digits in *[!0-9]*) continue ;; esac
    if [ $((10#$digits)) -ge "$count" ]; then
        printf 'join-parts: %s is past the %d parts: is -n right?\n' "${extra##*/}" "$count" >&2
        problems=$((problems + 1))
    fi
done
if [ "$problems" -gt 0 ]; then
    if [ -n "$bad_parts" ]; then
        printf 'join-parts: not joined: parts missing or failed:%s\n' "$bad_parts" >&2
    else
        printf 'join-parts: not joined\n' >&2
    fi
    exit 1
fi

folder=$(dirname -- "$output")
temporary=$(mktemp "$folder/.quorvel-join.XXXXXX") || {
    printf 'join-parts: cannot write in %s\n' "$folder" >&2
    exit 1
}
trap 'rm -f -- "$temporary"' EXIT
trap 'exit 1' HUP INT TERM

join() {
    local i name header first
    if [ "$format" != csv ]; then
        for ((i = 0; i < count; i++)); do
            cat -- "$parts/$(printf 'part-%05d' "$i").$format" || return 1
        done
        return 0
    fi
    # Every part starts with the same header line; it is written once.
    header=$(head -n 1 -- "$parts/part-00000.csv") || return 1
    printf '%s\n' "$header"
    for ((i = 0; i < count; i++)); do
        name="$parts/$(printf 'part-%05d' "$i").csv"
        first=$(head -n 1 -- "$name") || return 1
        if [ "$first" != "$header" ]; then
            printf 'join-parts: %s does not begin with the header of part-00000.csv\n' \
                "${name##*/}" >&2
            return 1
        fi
        tail -n +2 -- "$name" || return 1
    done
}

join >"$temporary" || { printf 'join-parts: not joined\n' >&2; exit 1; }
# The output gets the mode a new file gets, not mktemp's private one.
if ! chmod "$(printf '%o' $((0666 & ~$(umask))))" -- "$temporary" ||
    ! sync -- "$temporary" || ! mv -f -- "$temporary" "$output"; then
    printf 'join-parts: cannot write %s\n' "$output" >&2
    exit 1
fi
trap - EXIT
printf 'join-parts: %d parts joined into %s\n' "$count" "$output" >&2
