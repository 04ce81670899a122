#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The static checks: clang-tidy with the checks of .clang-tidy over every source of src/ and
# tests/ that the build compiles (and the headers of src/ they include), with the compile commands
# of the "default" preset in build/ (or the folder given); then clang-format over every C++ file
# of src/, tests/, bench/ and fuzz/ against .clang-format; then shellcheck over the shell scripts.
# Fails on any finding of any, after listing them all; clang-tidy's full reports are kept in
# <build folder>/lint/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh checks

dir=${1:-build}
jobs=$(nproc)

# Only the compile commands are needed, not a build: no source includes generated code.
cmake --preset default -B "$dir" >/dev/null
mapfile -t sources < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$dir/compile_commands.json" |
    grep -F -e "$PWD/src/" -e "$PWD/tests/" | sort -u)
if [ ${#sources[@]} -eq 0 ]; then
    echo "No sources of src/ or tests/ in $dir/compile_commands.json" >&2
    exit 1
fi

echo "== clang-tidy: ${#sources[@]} sources, $jobs at a time"
reports="$dir/lint"
rm -rf "$reports"
mkdir -p "$reports"
tidy_status=0
# One report file a source, named by its path, so that parallel runs do not mix their lines.
# shellcheck disable=SC2016  # expanded by the inner shell
printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c \
    'clang-tidy -p "$1" --quiet "$2" >"$3/$(echo "$2" | tr / _).log" 2>&1' _ "$dir" {} "$reports" ||
    tidy_status=$?
# A header's finding is reported by every source that includes it: each is listed once.
findings=$(cat "$reports"/*.log | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' |
    sort -u || true)
if [ -n "$findings" ]; then
    echo "$findings"
fi
count=$(grep -c . <<<"$findings" || true)
if [ "$tidy_status" -ne 0 ] && [ "$count" -eq 0 ]; then
    # clang-tidy failed without a finding of its own: show why.
    cat "$reports"/*.log >&2
fi

echo "== clang-format"
mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
unformatted=()
for file in "${files[@]}"; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'not formatted as .clang-format says (clang-format -i FILE): %s\n' "${unformatted[@]}"
fi

echo "== shellcheck"
# The shell scripts: the project's own, its tests, the recipes it ships and the package's tests.
mapfile -t scripts < <({
    find scripts tests bench data/examples -type f \( -name '*.sh' -o -name '*.sbatch' \)
    echo .ci/run
    find debian/tests -type f ! -name control
} | sort)
shell_status=0
shellcheck -x "${scripts[@]}" || shell_status=$?

echo "== lint: $count clang-tidy findings, ${#unformatted[@]} of ${#files[@]} files to format, shellcheck of ${#scripts[@]} scripts: $([ "$shell_status" -eq 0 ] && echo clean || echo findings)"
if [ "$tidy_status" -ne 0 ] || [ "$count" -ne 0 ] || [ ${#unformatted[@]} -ne 0 ] ||
    [ "$shell_status" -ne 0 ]; then
    exit 1
fi
