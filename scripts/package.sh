#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package dist/quorvel_<version>_<arch>.deb: installs what is missing, then
# builds the programs in Release with debhelper (debian/) from a copy of the checkout in
# build-deb/, since dpkg-buildpackage writes its results beside the source folder. Run as root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh --packaging

version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$changelog_version" != "$version" ]; then
    echo "debian/changelog is at $changelog_version, the project at $version" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
jobs=$(nproc)
deb="quorvel_${version}_${arch}.deb"

work="$root/build-deb"
source_copy="$work/quorvel-$version"
rm -rf "$work"
mkdir -p "$source_copy"
tar -C "$root" --exclude=./.git --exclude='./build*' --exclude=./dist --exclude=./.cache \
    --exclude=./compile_commands.json -cf - . | tar -C "$source_copy" -xf -

echo "Building $deb (log: $work/build.log)"
if ! (cd "$source_copy" && dpkg-buildpackage -b -us -uc -j"$jobs") >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    exit 1
fi

mkdir -p dist
rm -f dist/quorvel_*.deb
mv "$work/$deb" dist/
echo "Built dist/$deb"
