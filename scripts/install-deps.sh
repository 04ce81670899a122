#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, with one apt-get update at most. Run as root on Debian 12 or later.
#
# The build dependencies are those of debian/control, the one list of them: apt-get build-dep
# reads it (and adds build-essential, which Debian's builders assume). Each group named on the
# command line adds what only that use needs:
#   run       the build dependencies without the test-only ones, and what the package recommends
#             (the first of each choice): Wayland's platform plugin and fonts to show any page
#   checks    the build dependencies, and the tools of the checks that scripts/test.sh runs
#   package   the build dependencies, tests included, as dpkg-buildpackage checks them
#   clean-root  the tools that build the package in a clean Debian root and test it installed
#               in another (no build dependencies: the clean root installs its own)
#   bench     the build dependencies, Google Benchmark, the locales the sort is measured in,
#             igzip, which the archive reader is measured against, and what the batch
#             harvester's benchmark needs: hxwls and gzip beside it, GNU time, Python
#   icons     rsvg-convert, which draws the icon's PNGs (no build dependencies)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ $# -eq 0 ]; then
    echo "usage: $0 run|checks|package|clean-root|bench|icons ..." >&2
    exit 2
fi

# The package's Recommends in debian/control, the first of each choice, one per line.
recommended_packages() {
    awk '/^[A-Za-z-]+:/ { inside = /^Recommends:/ } inside' "$root/debian/control" |
        sed 's/^Recommends://' | tr ',' '\n' | sed 's/|.*//; s/[[:space:]]//g' | grep -v '^$'
}

build_deps=false
profiles=""
tools=()
# pbuilder (with dpkg-dev) builds in a root debootstrap made; autopkgtest runs debian/tests.
clean_root_tools=(pbuilder debootstrap autopkgtest)
for group in "$@"; do
    case "$group" in
        run)
            build_deps=true
            [ -n "$profiles" ] || profiles=nocheck
            mapfile -t recommended < <(recommended_packages)
            tools+=("${recommended[@]}")
            ;;
        checks)
            build_deps=true
            profiles=all
            tools+=(
                # clang with libFuzzer and the sanitizers' runtimes: scripts/fuzz.sh.
                clang libclang-rt-dev
                # scripts/lint.sh.
                clang-tidy clang-format
                # The real-input test: an X server, a window manager, and input sent to it.
                xvfb openbox xdotool
                # The batch harvester's test of a site saved by wget, served by Python.
                wget python3
                # Its recipes proven for real: a Slurm cluster (munge authenticates) and GNU
                # parallel over ssh, each host in a network namespace of its own.
                slurm-wlm munge parallel openssh-server openssh-client iproute2
                # scripts/lint.sh: the shell scripts.
                shellcheck
                # scripts/check-package.sh: the desktop entries, the metainfo, the package.
                desktop-file-utils appstream lintian
                "${clean_root_tools[@]}"
            )
            ;;
        clean-root)
            tools+=("${clean_root_tools[@]}")
            ;;
        package)
            build_deps=true
            profiles=all
            ;;
        bench)
            build_deps=true
            profiles=all
            # isal: igzip, which the archive benchmark measures the reader against.
            tools+=(libbenchmark-dev locales isal)
            # bench/harvest_bench.sh: hxwls (html-xml-utils) and gzip, the harvester's peers;
            # GNU time for peak memory; Python to generate its pages and archives.
            tools+=(html-xml-utils gzip time python3)
            ;;
        icons)
            tools+=(librsvg2-bin)
            ;;
        *)
            echo "$0: unknown group $group" >&2
            exit 2
            ;;
    esac
done

export DEBIAN_FRONTEND=noninteractive
updated=false
update_once() {
    if ! $updated; then
        apt-get update
        updated=true
    fi
}

# "all" keeps the test-only build dependencies; nocheck leaves them out, as Debian's profile does.
profile_args=()
if [ "$profiles" = nocheck ]; then
    profile_args=(-P nocheck)
fi
if $build_deps; then
    # dpkg-checkbuilddeps (dpkg-dev) says whether anything is missing, build-essential included.
    if ! command -v dpkg-checkbuilddeps >/dev/null ||
        ! dpkg-checkbuilddeps "${profile_args[@]}" "$root/debian/control" 2>/dev/null; then
        update_once
        apt-get build-dep -y --no-install-recommends "${profile_args[@]}" "$root/"
    fi
fi

missing=()
for package in "${tools[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    update_once
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
