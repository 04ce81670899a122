#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests and the benchmarks need (with --packaging,
# also those that build and check the Debian package), skipping those already present, with one
# apt-get update at most. Run as root on Debian 12 or later.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    # clang and its libFuzzer and sanitizer runtimes, for scripts/fuzz.sh.
    clang libclang-rt-dev
    # The static checks of scripts/lint.sh.
    clang-tidy clang-format
    libicu-dev libgtest-dev libbenchmark-dev
    qt6-base-dev libqscintilla2-qt6-dev
    # A monospace font and one with CJK glyphs, so that any page's link text shows.
    fonts-dejavu-core fonts-wqy-microhei
)
if [ "${1:-}" = --packaging ]; then
    packages+=(debhelper dpkg-dev lintian desktop-file-utils appstream strace)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
