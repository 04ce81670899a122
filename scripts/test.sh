#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test: in a normal build, then again in that
# build on one busy core (scripts/under-load.sh), then in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer (the presets "default" and "sanitize" of CMakePresets.json); then
# the static checks, the fuzz targets and the packaging checks.
set -euo pipefail
cd "$(dirname "$0")/.."

# The build dependencies and every check's tools: one update installs everything.
bash scripts/install-deps.sh checks

jobs=$(nproc)
# A compiler warning is an error in every build here.
export QUORVEL_WERROR=${QUORVEL_WERROR:-ON}
test_user=quorvel-test

# A folder shared as /tmp is (sticky, root's, anyone may write), where a second account has
# planted links into the test user's home, left files of its own and what a killed save leaves:
# the saves of the test user must not be turned by them.
second_user=quorvel-other
plant_as_second_user() {
    local home=$1 shared=$1/shared
    id -u "$second_user" >/dev/null 2>&1 ||
        useradd --system --no-create-home --shell /usr/sbin/nologin "$second_user"
    mkdir -m 1777 "$shared"
    # shellcheck disable=SC2016  # expanded by the second user's shell
    runuser -u "$second_user" -- sh -c '
        cd "$1" && umask 022 &&
        ln -s "$2/victim.csv" planted.csv &&
        ln -s "$2/made-by-a-planted-link.csv" planted-dangling.csv &&
        printf theirs > theirs-writable.csv && chmod 0666 theirs-writable.csv &&
        printf theirs > theirs-readonly.csv &&
        printf left > .quorvel-Other1' sh "$shared" "$home"
}

# Root reads and writes whatever the permissions say, so permission tests prove nothing as
# root: there the suites run as an unprivileged user of their own.
# Any further arguments go before ctest: scripts/under-load.sh runs the suite on a busy core.
run_tests() {
    local preset=$1 dir=$2
    shift 2
    local before=("$@") as_user=() home=""
    if [ "$(id -u)" -eq 0 ]; then
        id -u "$test_user" >/dev/null 2>&1 ||
            useradd --system --no-create-home --shell /usr/sbin/nologin "$test_user"
        # A second group of its own, so that a save can be seen to keep a file's group.
        id -nG "$test_user" | grep -qw users || usermod -a -G users "$test_user"
        chmod -R a+rwX "$dir"
        if runuser -u "$test_user" -- test -r "$PWD/CMakeLists.txt"; then
            home=$(mktemp -d)
            chmod 0777 "$home"
            plant_as_second_user "$home"
            as_user=(runuser -u "$test_user" -- env HOME="$home"
                     QUORVEL_SECOND_USER_FOLDER="$home/shared")
        else
            echo "The checkout cannot be read by $test_user: the tests run as root." >&2
        fi
    fi
    "${before[@]}" "${as_user[@]}" ctest --preset "$preset" -j "$jobs"
    if [ -n "$home" ]; then
        rm -rf "$home"
    fi
}

# The folder is the preset's binaryDir. The sanitizer options are the preset's environment, in
# the build (which lists the tests by running them) as in the tests.
build_and_test() {
    local preset=$1 dir=$2
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    run_tests "$preset" "$dir"
}

# Each step's time, listed at the end.
times=()
timed() {
    local name=$1 start=$SECONDS
    shift
    "$@"
    times+=("$(printf '%-40s %4d s' "$name" $((SECONDS - start)))")
}

timed "tests, default build" build_and_test default build
# Once more on one core that busy loops share: a test that passes only on an idle machine fails.
timed "tests, default build, one busy core" run_tests default build bash scripts/under-load.sh
# The recipes for many machines need root for their namespaces, which the suite run as the test
# user cannot have: a Slurm cluster of three nodes that loses one, GNU parallel over ssh.
# A test that cannot make its cluster here says why and is skipped (77); any other failure fails.
cluster_step() {
    local harvester=build/src/app/quorvel-harvest test status
    for test in slurm_cluster_test.sh parallel_test.sh; do
        status=0
        bash "tests/cluster/$test" "$harvester" || status=$?
        if [ "$status" -eq 77 ]; then
            echo "SKIPPED: $test could not make its cluster on this machine (its reason above)"
        elif [ "$status" -ne 0 ]; then
            return "$status"
        fi
    done
}
if [ "$(id -u)" -eq 0 ]; then
    timed "cluster: Slurm and GNU parallel, as root" cluster_step
fi
timed "tests, sanitizer build" build_and_test sanitize build-sanitize
echo "All tests passed in both builds."
# clang-tidy and clang-format: any finding fails the run.
timed "static checks" bash scripts/lint.sh
# Each fuzz target for about a minute: any finding fails the run.
timed "fuzzing" bash scripts/fuzz.sh
timed "package: clean-root build, installed tests" bash scripts/check-package.sh
printf '%s\n' "Time of each step:" "${times[@]}"
