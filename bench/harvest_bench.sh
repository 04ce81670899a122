#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the batch harvester beside the tools a user would otherwise run, on inputs generated
# here from a fixed seed (bench/harvest_data.py), after building it:
#   bash bench/harvest_bench.sh folder   10,000 saved pages (1.2 GB) in a tree: -j1 and every core
#                                        against hxwls run on each file, and the same bytes as
#                                        one page
#   bash bench/harvest_bench.sh warc     a 1 GB .warc.gz, gzip per record, against igzip -d -c and
#                                        gzip -dc
#   bash bench/harvest_bench.sh cores    N copies of the archive with -jN against N times one
#   bash bench/harvest_bench.sh memory   peak resident memory, the folder and 10 GB of archives
#   bash bench/harvest_bench.sh all      all four (the default); several may be named
# The machine may be busy with other work, so the commands compared are run in turn, round after
# round, in the same run, and each figure is the median of the rounds with their range; a ratio
# is taken round by round, each command against the one run beside it.
# QUORVEL_HARVEST       the program (build-bench/src/app/quorvel-harvest, from the checkout)
# QUORVEL_HARVEST_PAGES the folder's number of pages (10000); QUORVEL_HARVEST_WARC_MB the
#                       archive's size in MB (1000); QUORVEL_HARVEST_ROUNDS the rounds (3)
set -euo pipefail
cd "$(dirname "$0")/.."

measurements=("${@:-all}")
harvest=$(realpath -m "${QUORVEL_HARVEST:-build-bench/src/app/quorvel-harvest}")
page_count=${QUORVEL_HARVEST_PAGES:-10000}
archive_mb=${QUORVEL_HARVEST_WARC_MB:-1000}
rounds=${QUORVEL_HARVEST_ROUNDS:-3}
cores=$(nproc)
generator=$PWD/bench/harvest_data.py

for measurement in "${measurements[@]}"; do
    case "$measurement" in
        folder | warc | cores | memory | all) ;;
        *)
            echo "usage: $0 [folder|warc|cores|memory|all]..." >&2
            exit 2
            ;;
    esac
done
for tool in "$harvest" hxwls igzip gzip python3 /usr/bin/time; do
    if ! command -v "$tool" >/dev/null; then
        echo "$0: $tool is missing (bash scripts/install-deps.sh bench installs the peers;" \
            "build the program with the preset bench)" >&2
        exit 1
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-harvest-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The pages twice (the folder and the one page) and one archive: its copies are hard links.
needed_mb=$((page_count * 260 / 1000 + archive_mb + 200))
free_mb=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_mb" -lt "$needed_mb" ]; then
    echo "$0: $needed_mb MB are needed in $work, $free_mb MB are free: set" \
        "QUORVEL_HARVEST_PAGES or QUORVEL_HARVEST_WARC_MB lower (or TMPDIR elsewhere)" >&2
    exit 1
fi

echo "quorvel-harvest benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $cores cores (nproc)," \
    "load average $(cut -d ' ' -f 1-3 /proc/loadavg); $("$harvest" --version)"

# The commands measured, each a function so that a round can run them by name.
harvest_folder_one() { "$harvest" -q -j1 "$work/pages" >/dev/null; }
harvest_folder_all() { "$harvest" -q -j"$cores" "$work/pages" >/dev/null; }
harvest_one_page() { "$harvest" -q -j1 "$work/onebig.html" >/dev/null; }
# hxwls takes one page a run, so a user hands it the tree's pages through xargs.
hxwls_one() { find "$work/pages" -name '*.html' -print0 | xargs -0 -P 1 -n 1 hxwls >/dev/null; }
hxwls_all() {
    find "$work/pages" -name '*.html' -print0 | xargs -0 -P "$cores" -n 1 hxwls >/dev/null
}
harvest_archive() { "$harvest" -q "$work/archive.warc.gz" >/dev/null; }
harvest_archive_one() { "$harvest" -q -j1 "$work/archive.warc.gz" >/dev/null; }
igzip_archive() { igzip -d -c "$work/archive.warc.gz" >/dev/null; }
gzip_archive() { gzip -dc "$work/archive.warc.gz" >/dev/null; }
harvest_copies_one() { "$harvest" -q -j1 "$work/copies-1" >/dev/null; }
harvest_copies() { "$harvest" -q -j"$1" "$work/copies-$1" >/dev/null; }

# Runs the named commands in turn, $rounds times, and leaves each one's wall-clock seconds,
# a line per round, in $work/times/NAME. A word with spaces is a command and its arguments.
run_rounds() {
    local command start end
    rm -rf "$work/times"
    mkdir "$work/times"
    for ((round = 1; round <= rounds; round++)); do
        for command in "$@"; do
            start=$EPOCHREALTIME
            $command
            end=$EPOCHREALTIME
            awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }' \
                >>"$work/times/${command// /_}"
        done
    done
}

# The median and range of the numbers on standard input, as "median (lowest to highest)",
# each printed with the format given.
summary() {
    sort -g | awk -v f="$1" '{ v[NR] = $1 }
        END {
            m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            printf f " (" f " to " f ")", m, v[1], v[NR]
        }'
}

# Each round's NUMERATOR / (seconds of a command), for a rate: "amount / seconds" per round.
rates() { awk -v a="$1" '{ printf "%.6f\n", a / $1 }' "$work/times/${2// /_}"; }

# Round by round, the seconds of the second command over the first's: how many times the
# second's rate the first ran at, for the same work (or for N times the work in the same time).
speed_ratios() {
    paste "$work/times/${1// /_}" "$work/times/${2// /_}" | awk '{ printf "%.6f\n", $2 / $1 }'
}

make_pages() {
    [ -d "$work/pages" ] && return
    echo "writing $page_count pages..."
    python3 "$generator" pages "$work/pages" "$page_count"
    page_bytes=$(find "$work/pages" -name '*.html' -printf '%s\n' | awk '{ s += $1 } END { print s }')
    largest_page=$(find "$work/pages" -name '*.html' -printf '%s\n' | sort -n | tail -1)
    local anchors
    anchors=$(find "$work/pages" -name '*.html' -exec cat {} + | grep -o '<a ' | wc -l)
    awk -v b="$page_bytes" -v a="$anchors" -v n="$page_count" -v l="$largest_page" 'BEGIN {
        printf "pages: %d, %.1f MB, %.0f KB on average, the largest %.0f KB; an anchor every %.0f bytes\n",
            n, b / 1e6, b / n / 1e3, l / 1e3, b / a }'
}

make_archive() {
    [ -f "$work/archive.warc.gz" ] && return
    echo "writing a ${archive_mb} MB .warc.gz..."
    largest_capture=$(python3 "$generator" warc "$work/archive.warc.gz" "$archive_mb")
    archive_bytes=$(stat -c %s "$work/archive.warc.gz")
    local expanded
    expanded=$(gzip -dc "$work/archive.warc.gz" | wc -c)
    awk -v b="$archive_bytes" -v e="$expanded" -v l="$largest_capture" 'BEGIN {
        printf "archive: %.1f MB, %.1f MB of records uncompressed (%.1f x), the largest page %.0f KB\n",
            b / 1e6, e / 1e6, e / b, l / 1e3 }'
}

bench_folder() {
    make_pages
    local megabytes
    megabytes=$(awk -v b="$page_bytes" 'BEGIN { print b / 1e6 }')
    cat_pages >/dev/null
    echo
    echo "== the folder, one core: quorvel-harvest -q -j1 against hxwls per file, xargs -P 1"
    run_rounds harvest_folder_one hxwls_one
    echo "quorvel-harvest -j1: $(rates "$page_count" harvest_folder_one | summary '%.0f') pages/s," \
        "$(rates "$megabytes" harvest_folder_one | summary '%.0f') MB/s"
    echo "hxwls, 1 at a time:  $(rates "$page_count" hxwls_one | summary '%.0f') pages/s"
    echo "ratio of the rates:  $(speed_ratios harvest_folder_one hxwls_one | summary '%.1f') (goal: 20 or more)"

    echo
    echo "== the folder, $cores cores: quorvel-harvest -q -j$cores against xargs -P $cores hxwls"
    run_rounds harvest_folder_all hxwls_all
    echo "quorvel-harvest -j$cores: $(rates "$page_count" harvest_folder_all | summary '%.0f') pages/s," \
        "$(rates "$megabytes" harvest_folder_all | summary '%.0f') MB/s"
    echo "hxwls, $cores at a time:  $(rates "$page_count" hxwls_all | summary '%.0f') pages/s"
    echo "ratio of the rates:   $(speed_ratios harvest_folder_all hxwls_all | summary '%.1f') (goal: 20 or more)"

    echo
    echo "== the folder against the same bytes as one page, -j1"
    cat_pages >"$work/onebig.html"
    run_rounds harvest_folder_one harvest_one_page
    echo "the folder:   $(rates "$megabytes" harvest_folder_one | summary '%.0f') MB/s"
    echo "one page:     $(rates "$megabytes" harvest_one_page | summary '%.0f') MB/s"
    echo "folder / one: $(speed_ratios harvest_folder_one harvest_one_page | summary '%.2f') (goal: 0.8 or more)"
    rm -f "$work/onebig.html"
}

# The pages in the order find gives them, for the page cache and for the one big page.
cat_pages() { find "$work/pages" -name '*.html' -print0 | xargs -0 cat; }

bench_warc() {
    make_archive
    local megabytes
    megabytes=$(awk -v b="$archive_bytes" 'BEGIN { print b / 1e6 }')
    cat "$work/archive.warc.gz" >/dev/null
    echo
    echo "== the archive: quorvel-harvest -q (every core) and -j1, igzip -d -c, gzip -dc"
    run_rounds harvest_archive igzip_archive gzip_archive harvest_archive_one
    echo "quorvel-harvest:     $(rates "$megabytes" harvest_archive | summary '%.0f') MB/s of archive"
    echo "quorvel-harvest -j1: $(rates "$megabytes" harvest_archive_one | summary '%.0f') MB/s"
    echo "igzip -d -c:         $(rates "$megabytes" igzip_archive | summary '%.0f') MB/s"
    echo "gzip -dc:            $(rates "$megabytes" gzip_archive | summary '%.0f') MB/s"
    echo "quorvel-harvest / igzip:     $(speed_ratios harvest_archive igzip_archive | summary '%.2f') (goal: 0.8 or more)"
    echo "quorvel-harvest -j1 / igzip: $(speed_ratios harvest_archive_one igzip_archive | summary '%.2f')"
    echo "quorvel-harvest / gzip -dc:  $(speed_ratios harvest_archive gzip_archive | summary '%.2f')"
}

# A folder of N names of the one archive: hard links take no room and read from the page cache
# like N files.
make_copies() {
    local count=$1 n
    [ -d "$work/copies-$count" ] && return
    mkdir "$work/copies-$count"
    for ((n = 1; n <= count; n++)); do
        ln "$work/archive.warc.gz" "$work/copies-$count/copy$n.warc.gz"
    done
}

bench_cores() {
    make_archive
    local megabytes count counts
    megabytes=$(awk -v b="$archive_bytes" 'BEGIN { print b / 1e6 }')
    cat "$work/archive.warc.gz" >/dev/null
    make_copies 1
    counts=$(printf '%s\n' 1 2 4 8 "$cores" | awk -v c="$cores" '$1 <= c' | sort -nu)
    echo
    echo "== N archives with -jN against one with -j1, run in turn"
    echo "N, MB/s of archives with -jN, MB/s of one with -j1, ratio to N times one (goal: 0.7 or more)"
    for count in $counts; do
        make_copies "$count"
        run_rounds harvest_copies_one "harvest_copies $count"
        echo "$count, $(rates "$(awk -v m="$megabytes" -v n="$count" 'BEGIN { print m * n }')" \
            "harvest_copies $count" | summary '%.0f'), $(rates "$megabytes" harvest_copies_one |
            summary '%.0f'), $(speed_ratios "harvest_copies $count" harvest_copies_one |
            summary '%.2f')"
    done
}

# Peak resident memory of one run, in MB, from GNU time.
peak_mb() {
    /usr/bin/time -v "$@" 2>&1 >/dev/null |
        awk '/Maximum resident set size/ { printf "%.1f\n", $NF / 1024 }'
}

# A peak against the budget of 100 MB and twice each job's largest page.
memory_line() {
    local name=$1 jobs=$2 largest=$3 peak
    shift 3
    peak=$(peak_mb "$@")
    awk -v n="$name" -v p="$peak" -v j="$jobs" -v l="$largest" 'BEGIN {
        b = 100 + 2 * j * l / 1048576
        printf "%s: %.1f MB, the budget %.1f MB (100 MB + 2 x %d jobs x %.0f KB): %s\n",
            n, p, b, j, l / 1e3, p <= b ? "within" : "over" }'
}

bench_memory() {
    make_pages
    make_archive
    local n
    mkdir -p "$work/ten"
    for ((n = 1; n <= 10; n++)); do
        [ -e "$work/ten/copy$n.warc.gz" ] || ln "$work/archive.warc.gz" "$work/ten/copy$n.warc.gz"
    done
    echo
    echo "== peak resident memory (GNU time's maximum resident set size; MB of 2^20 bytes)"
    memory_line "the folder, -j1" 1 "$largest_page" "$harvest" -q -j1 "$work/pages"
    memory_line "the folder, -j$cores" "$cores" "$largest_page" "$harvest" -q -j"$cores" "$work/pages"
    memory_line "10 archives ($(awk -v b="$archive_bytes" 'BEGIN { printf "%.1f", 10 * b / 1e9 }') GB), -j1" \
        1 "$largest_capture" "$harvest" -q -j1 "$work/ten"
    memory_line "10 archives, -j$cores" "$cores" "$largest_capture" "$harvest" -q -j"$cores" "$work/ten"
}

# Several may be named; the pages and the archive are written once for all of them.
for measurement in "${measurements[@]}"; do
    case "$measurement" in
        folder) bench_folder ;;
        warc) bench_warc ;;
        cores) bench_cores ;;
        memory) bench_memory ;;
        all)
            bench_folder
            bench_warc
            bench_cores
            bench_memory
            ;;
    esac
done
