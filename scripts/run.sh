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

bash "$root/scripts/install-deps.sh" run
# The preset "release" builds in build-run; the program starts in the caller's folder.
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$root/build-run" -j "$(nproc)" --target "$program"
exec "$root/build-run/src/app/$program"
