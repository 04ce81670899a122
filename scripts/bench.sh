#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds optimised and measures on generated 100 MB pages: the scan and the conversion
# (throughput with Google Benchmark, wall-clock time; peak memory of each command in a fresh
# process), then the real main window offscreen through open, convert and save, each command
# beside its baseline. QUORVEL_BENCH_MB changes the page size.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_BENCH=ON >/dev/null
cmake --build build-bench -j 2 --target quorvel_extract_bench quorvel_peak_memory \
    quorvel_window_bench

# Five runs each, reported as mean, median and spread: writing the 100 MB working file varies.
./build-bench/bench/quorvel_extract_bench --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
megabytes=${QUORVEL_BENCH_MB:-100}
for kind in dense oneline noanchors; do
    ./build-bench/bench/quorvel_peak_memory "$kind" scan "$megabytes"
done
./build-bench/bench/quorvel_peak_memory dense convert "$megabytes"
./build-bench/bench/quorvel_peak_memory dense sort "$megabytes"
QT_QPA_PLATFORM=offscreen ./build-bench/bench/quorvel_window_bench "$megabytes"
