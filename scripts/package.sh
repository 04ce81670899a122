#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package dist/quorvel_<version>_<arch>.deb and its debug symbols
# dist/quorvel-dbgsym_<version>_<arch>.deb with debhelper (debian/), running the tests as the
# build does (DEB_BUILD_OPTIONS=nocheck skips them). Run as root.
#   bash scripts/package.sh               on this machine: installs the build dependencies of
#                                         debian/control that are missing, builds from a copy of
#                                         the checkout in build-deb/
#   bash scripts/package.sh --clean-root  in a clean Debian root, as Debian's builders do
#                                         (scripts/clean-roots.sh): a build dependency missing
#                                         from debian/control fails the build whatever this
#                                         machine has installed
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

clean_root=false
case "${1:-}" in
    "") ;;
    --clean-root) clean_root=true ;;
    *) echo "usage: $0 [--clean-root]" >&2; exit 2 ;;
esac

if $clean_root; then
    bash scripts/install-deps.sh clean-root
else
    bash scripts/install-deps.sh package
fi

version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$changelog_version" != "$version" ]; then
    echo "debian/changelog is at $changelog_version, the project at $version" >&2
    exit 1
fi
arch=$(dpkg --print-architecture)
jobs=$(nproc)
deb="quorvel_${version}_${arch}.deb"
dbgsym="quorvel-dbgsym_${version}_${arch}.deb"

# dpkg-buildpackage writes its results beside the source folder, so the build works on a copy.
work="$root/build-deb"
source_copy="$work/quorvel-$version"
rm -rf "$work"
mkdir -p "$source_copy"
tar -C "$root" --exclude=./.git --exclude='./build*' --exclude=./dist --exclude=./.cache \
    --exclude=./compile_commands.json -cf - . | tar -C "$source_copy" -xf -

log="$work/build.log"
echo "Building $deb (log: $log)"
if $clean_root; then
    # shellcheck source=scripts/clean-roots.sh
    . scripts/clean-roots.sh
    results="$work/results"
    mkdir -p "$results"
    built() {
        (cd "$work" && dpkg-source -b "quorvel-$version") &&
            build_in_clean_root "$work/quorvel_$version.dsc" "$results" "$jobs"
    }
else
    results="$work"
    built() { (cd "$source_copy" && dpkg-buildpackage -b -us -uc -j"$jobs"); }
fi
if ! built >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    exit 1
fi

mkdir -p dist
rm -f dist/quorvel_*.deb dist/quorvel-dbgsym_*.deb
# No debug symbols are split off where DEB_BUILD_OPTIONS says nostrip or noautodbgsym.
for built_deb in "$deb" "$dbgsym"; do
    if [ "$built_deb" = "$deb" ] || [ -e "$results/$built_deb" ]; then
        mv "$results/$built_deb" dist/
        echo "Built dist/$built_deb"
    fi
done
