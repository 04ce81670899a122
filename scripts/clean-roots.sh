# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced: clean Debian roots of the release this machine runs, for building the package as
# Debian's builders do and for testing it installed. Run as root.
#
# pbuilder builds: it unpacks a base root (debootstrap's buildd variant: build-essential and
# nothing else) afresh for every build, installs the build dependencies that debian/control
# declares, builds as an unprivileged user with no network, and throws the root away. It needs no
# user namespaces or schroot set-up, so it works wherever root does, inside a chroot too. The
# installed-package tests get a minbase root (what debootstrap calls the smallest usable system),
# unpacked afresh for each run; autopkgtest installs the .deb there with apt.
#
# The base roots are kept as tarballs in QUORVEL_ROOT_CACHE (/var/cache/quorvel-roots), outside
# any checkout, and made again when a week old. No build or test ever writes to them.
#   build_in_clean_root DSC RESULTS JOBS   builds a source package; the .debs go to RESULTS
#   test_in_clean_root SOURCE OUTPUT DEB...  runs SOURCE's debian/tests against the DEBs

root_cache=${QUORVEL_ROOT_CACHE:-/var/cache/quorvel-roots}
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=${QUORVEL_MIRROR:-http://deb.debian.org/debian}
security_mirror=${QUORVEL_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# The release's updates and security fixes, as a Debian machine has them.
extra_sources() {
    echo "deb $mirror $release-updates main"
    echo "deb $security_mirror $release-security main"
}

# True when the file is missing or older than a week.
stale() { [ -z "$(find "$1" -maxdepth 0 -mtime -7 2>/dev/null)" ]; }

pbuilder_base() {
    local base="$root_cache/$release-pbuilder.tgz"
    if stale "$base"; then
        echo "Making the clean build root $base" >&2
        mkdir -p "$root_cache"
        rm -f "$base.new"
        pbuilder create --basetgz "$base.new" --distribution "$release" --mirror "$mirror" \
            --othermirror "$(extra_sources | paste -sd '|')" \
            --debootstrapopts --keyring="$keyring" >&2
        mv "$base.new" "$base"
    fi
    echo "$base"
}

minbase_tarball() {
    local tarball="$root_cache/$release-minbase.tar"
    if stale "$tarball"; then
        echo "Making the clean test root $tarball" >&2
        mkdir -p "$root_cache"
        local dir
        dir=$(mktemp -d "$root_cache/minbase.XXXXXX")
        debootstrap --variant=minbase --keyring="$keyring" "$release" "$dir" "$mirror" >&2
        extra_sources >>"$dir/etc/apt/sources.list"
        rm -rf "$dir"/var/cache/apt/archives/*.deb "$dir"/var/lib/apt/lists/*
        tar -C "$dir" -cf "$tarball.new" .
        rm -rf "$dir"
        mv "$tarball.new" "$tarball"
    fi
    echo "$tarball"
}

build_in_clean_root() {
    local dsc=$1 results=$2 jobs=$3 base
    base=$(pbuilder_base)
    mkdir -p "$root_cache/aptcache"
    pbuilder build --basetgz "$base" --buildresult "$results" \
        --aptcache "$root_cache/aptcache" --debbuildopts "-b -j$jobs" "$dsc"
}

test_in_clean_root() {
    local source=$1 output=$2
    shift 2
    local tarball testbed status=0
    tarball=$(minbase_tarball)
    testbed=$(mktemp -d /var/tmp/quorvel-testbed.XXXXXX)
    tar -C "$testbed" -xf "$tarball"
    cp /etc/resolv.conf "$testbed/etc/resolv.conf"
    mount -t proc proc "$testbed/proc"
    mount --rbind /dev "$testbed/dev"
    mount --make-rslave "$testbed/dev"
    mount -t tmpfs tmpfs "$testbed/tmp"
    rm -rf "$output"
    autopkgtest --apt-upgrade --output-dir "$output" "$source" "$@" -- chroot "$testbed" ||
        status=$?
    umount -R "$testbed/dev" "$testbed/proc" "$testbed/tmp"
    rm -rf --one-file-system "$testbed"
    return "$status"
}
