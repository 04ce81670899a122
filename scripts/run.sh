#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the programs, and starts one: the full edition by default,
#   bash scripts/run.sh                   # HTML_Quorvel
#   bash scripts/run.sh QuorvelProject1   # the lean edition
# The working file urlsave.txt is kept in the directory the program is started from.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program=${1:-HTML_Quorvel}
case "$program" in
    HTML_Quorvel | QuorvelProject1) ;;
    *) echo "usage: $0 [HTML_Quorvel|QuorvelProject1]" >&2; exit 2 ;;
esac

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-run" -j 2 --target "$program"
exec "$root/build-run/src/app/$program"
