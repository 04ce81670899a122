#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders data/icons/quorvel.svg into the PNGs kept beside it, one per icon-theme size. The PNGs
# are committed, so that an ordinary build needs no SVG renderer; run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh icons
for size in 16 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" data/icons/quorvel.svg \
        --output "data/icons/quorvel-$size.png"
done
