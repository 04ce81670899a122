#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command as a busy machine would: on one core (the first), with two busy loops on every
# core of the machine, as during a build on a laptop or on a Debian builder running several
# builds at once. A test that passes only when the machine is idle fails here.
#   scripts/under-load.sh COMMAND [ARG...]
# The loops end with the command, when this script is stopped, and on their own should this
# script be killed outright: each looks whether the script is still there.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARG...]" >&2
    exit 2
fi

script=$$
loops=()
end_loops() {
    if [ ${#loops[@]} -gt 0 ]; then
        kill "${loops[@]}" 2>/dev/null || true
        wait "${loops[@]}" 2>/dev/null || true
    fi
    loops=()
}
trap end_loops EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

for ((core = 0; core < $(nproc); core++)); do
    for _ in 1 2; do
        # shellcheck disable=SC2016  # expanded by the loop's own shell
        taskset -c "$core" bash -c 'while kill -0 "$1" 2>/dev/null; do :; done' busy "$script" &
        loops+=($!)
    done
done

taskset -c 0 "$@"
