#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds optimised and measures on generated 100 MB pages: the scan and the conversion
# (throughput with Google Benchmark, wall-clock time; peak memory of each command in a fresh
# process), the sort step beside GNU sort -f on the same working file in German order, then the
# real main window offscreen through open, convert and save, each command beside its baseline.
#   bash scripts/bench.sh          everything
#   bash scripts/bench.sh sort     the sort step beside sort -f only
#   bash scripts/bench.sh window   the real window only, without and with "Sort"
#   bash scripts/bench.sh cancel   Escape pressed in each phase of each command, on a 1 GB page
#   bash scripts/bench.sh view     keys and a screen reader's queries in the text view, 1 GB list
#   bash scripts/bench.sh harvest [folder|warc|cores|memory]
#                                  the batch harvester beside hxwls, igzip and gzip
#                                  (bench/harvest_bench.sh, which says more)
# QUORVEL_BENCH_MB changes the page size (QUORVEL_CANCEL_MB the cancel's, 1000 MB, QUORVEL_VIEW_MB
# the view's list, 1024 MB); and
# QUORVEL_BENCH_BUILD_DIR the build folder of the preset "bench" (build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."

only=${1:-all}
build=${QUORVEL_BENCH_BUILD_DIR:-build-bench}
megabytes=${QUORVEL_BENCH_MB:-100}
jobs=$(nproc)

# Both sorts run in de_DE.UTF-8; sort -f would quietly fall back to byte order without it.
ensure_german_locale() {
    if locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
        return
    fi
    if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
        if grep -q '^# *de_DE.UTF-8 UTF-8' /etc/locale.gen; then
            sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
        else
            echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
        fi
    fi
    locale-gen
}

# The sort step (the 100 MB anchor-dense page is the 1.5-million-record page) beside
# sort -f, three times, then the peak memory of "Open HTML" with the sort, on that page, whose
# list is as big as the page, and on one whose list is about half of it.
bench_sort() {
    LC_ALL=de_DE.UTF-8 "./$build/bench/quorvel_sort_bench" "$megabytes" 3
    for kind in dense mixed; do
        LC_ALL=de_DE.UTF-8 "./$build/bench/quorvel_peak_memory" "$kind" sort "$megabytes"
    done
}

# The real window on the anchor-dense page, without and with "Sort", and with "Sort" on the page
# whose list is half of it (QUORVEL_BENCH_MB=1000 for 1 GB pages): each command's time, peak
# memory and longest stall of the event loop.
bench_window() {
    QT_QPA_PLATFORM=offscreen "./$build/bench/quorvel_window_bench" "$megabytes"
    for kind in dense mixed; do
        LC_ALL=de_DE.UTF-8 QT_QPA_PLATFORM=offscreen \
            "./$build/bench/quorvel_window_bench" "$megabytes" sort "$kind"
    done
}

bash scripts/install-deps.sh bench
ensure_german_locale
cmake --preset bench -B "$build" >/dev/null
if [ "$only" = sort ]; then
    cmake --build "$build" -j "$jobs" --target quorvel_sort_bench quorvel_peak_memory
    bench_sort
    exit 0
fi
if [ "$only" = cancel ]; then
    cmake --build "$build" -j "$jobs" --target quorvel_cancel_bench
    # A cancel's wait is measured on a big page, whatever QUORVEL_BENCH_MB says.
    QT_QPA_PLATFORM=offscreen "./$build/bench/quorvel_cancel_bench" "${QUORVEL_CANCEL_MB:-1000}"
    exit 0
fi
if [ "$only" = view ]; then
    cmake --build "$build" -j "$jobs" --target quorvel_view_response_bench
    # A list as big as the view must take, whatever QUORVEL_BENCH_MB says.
    QT_QPA_PLATFORM=offscreen "./$build/bench/quorvel_view_response_bench" "${QUORVEL_VIEW_MB:-1024}"
    exit 0
fi
if [ "$only" = harvest ]; then
    cmake --build "$build" -j "$jobs" --target quorvel-harvest
    # The harvester on generated pages and archives, each measurement its own argument.
    QUORVEL_HARVEST="$build/src/app/quorvel-harvest" bash bench/harvest_bench.sh "${2:-all}"
    exit 0
fi
if [ "$only" = window ]; then
    cmake --build "$build" -j "$jobs" --target quorvel_window_bench
    bench_window
    exit 0
fi
cmake --build "$build" -j "$jobs" --target quorvel_extract_bench quorvel_peak_memory \
    quorvel_sort_bench quorvel_window_bench

# Five runs each, reported as mean, median and spread: writing the 100 MB working file varies.
"./$build/bench/quorvel_extract_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
for kind in dense oneline noanchors; do
    "./$build/bench/quorvel_peak_memory" "$kind" scan "$megabytes"
done
"./$build/bench/quorvel_peak_memory" dense convert "$megabytes"
bench_sort
bench_window
