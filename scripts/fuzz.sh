#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer (the preset "fuzz") in build-fuzz (or the folder given), and runs
# each for QUORVEL_FUZZ_SECONDS seconds (60) on a copy of its seed corpus, so that the committed
# corpus does not grow. Fails when any target finds a crash, a broken check, a leak or a hang;
# the input that did it is kept in <build folder>/fuzz-run/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh checks

dir=${1:-build-fuzz}
seconds=${QUORVEL_FUZZ_SECONDS:-60}
jobs=$(nproc)

cmake --preset fuzz -B "$dir"
cmake --build "$dir" -j "$jobs" --target quorvel_fuzz

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
summary=()
for source in fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    run="$dir/fuzz-run/$target"
    rm -rf "$run"
    mkdir -p "$run"
    cp -r "fuzz/corpus/$target" "$run/corpus"
    echo "== $target: $seconds s"
    status=0
    "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -dict=fuzz/html.dict -artifact_prefix="$run/" "$run/corpus" >"$run/log" 2>&1 ||
        status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/log" | tail -n 1)
    if [ "$status" -ne 0 ]; then
        tail -n 40 "$run/log"
        echo "$target FAILED (exit $status); log and input in $run"
        failed+=("$target")
        summary+=("$target: FAILED after ${runs:-?} inputs")
    else
        summary+=("$target: ${runs:-?} inputs in $seconds s")
    fi
done

echo "== Fuzzing summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "Findings in: ${failed[*]}" >&2
    exit 1
fi
