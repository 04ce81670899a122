#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test twice: in a normal build and in a build
# with AddressSanitizer and UndefinedBehaviorSanitizer; then the fuzz targets and the packaging
# checks.
set -euo pipefail
cd "$(dirname "$0")/.."

# The packaging checks at the end need their tools too: one update installs everything.
bash scripts/install-deps.sh --packaging

jobs=2
test_user=quorvel-test

# Root reads and writes whatever the permissions say, so permission tests prove nothing as
# root: there the suites run as an unprivileged user of their own.
run_tests() {
    local dir=$1
    local as_user=() home=""
    if [ "$(id -u)" -eq 0 ]; then
        id -u "$test_user" >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin "$test_user"
        # A second group of its own, so that a save can be seen to keep a file's group.
        id -nG "$test_user" | grep -qw users || usermod -a -G users "$test_user"
        chmod -R a+rwX "$dir"
        if runuser -u "$test_user" -- test -r "$PWD/CMakeLists.txt"; then
            home=$(mktemp -d)
            chmod 0777 "$home"
            as_user=(runuser -u "$test_user" -- env HOME="$home")
        else
            echo "The checkout cannot be read by $test_user: the tests run as root." >&2
        fi
    fi
    "${as_user[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    if [ -n "$home" ]; then
        rm -rf "$home"
    fi
}

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -DQUORVEL_BUILD_TESTS=ON "$@"
    cmake --build "$dir" -j "$jobs"
    run_tests "$dir"
}

build_and_test build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build_and_test build-sanitize -DQUORVEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
echo "All tests passed in both builds."
# Each fuzz target for about a minute: any finding fails the run.
bash scripts/fuzz.sh
bash scripts/check-package.sh
