#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The packaging checks: the desktop entries and the AppStream metainfo validate cleanly, the
# Debian package builds in a clean root with its tests (scripts/package.sh --clean-root),
# lintian finds no error and no warning in it or its debug symbols, it holds every file it
# should, and installed with apt in another clean root it passes its own tests (debian/tests:
# both programs start, open a page typed into the open dialog, find the help book, and leave
# nothing behind when removed). Installs what it needs; run as root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

bash scripts/install-deps.sh checks
programs=(HTML_Quorvel QuorvelProject1)
icon_sizes=(16 24 32 48 64 128 256)
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

echo "== desktop entries"
for program in "${programs[@]}"; do
    entry="data/io.github.quorvel.$program.desktop"
    if ! report=$(desktop-file-validate "$entry" 2>&1) || [ -n "$report" ]; then
        fail "desktop-file-validate $entry: $report"
    fi
    grep -qx "Exec=$program %f" "$entry" || fail "$entry does not give $program its file"
    grep -qx "MimeType=text/html;application/xhtml+xml;" "$entry" ||
        fail "$entry does not offer $program for web pages"
    grep -qx "Icon=io.github.quorvel.$program" "$entry" || fail "$entry does not name its icon"
done

echo "== AppStream metainfo"
for program in "${programs[@]}"; do
    metainfo="data/io.github.quorvel.$program.metainfo.xml"
    status=0
    report=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || status=$?
    echo "$report"
    if [ "$status" -ne 0 ] || grep -qE '^ *[EW]:' <<<"$report"; then
        fail "appstreamcli validate $metainfo"
    fi
done

echo "== package, built in a clean root"
bash scripts/package.sh --clean-root
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb="dist/quorvel_${version}_$arch.deb"
dbgsym="dist/quorvel-dbgsym_${version}_$arch.deb"
[ -e "$dbgsym" ] || fail "no debug symbols package $dbgsym"

echo "== lintian"
report=$(lintian --info --display-info --display-experimental --pedantic "$deb" "$dbgsym" 2>&1 |
    grep -v '^running with root privileges')
echo "$report"
if grep -qE '^[EW]:' <<<"$report"; then
    fail "lintian reports errors or warnings"
fi

echo "== file list"
listing=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(/usr/share/doc/quorvel/copyright /usr/share/doc/quorvel/changelog.gz)
for topic in 100 200 300 400 500 600 9999; do
    expected+=("/usr/share/quorvel/help/$topic.html")
done
for program in "${programs[@]}"; do
    id="io.github.quorvel.$program"
    expected+=("/usr/bin/$program" "/usr/share/applications/$id.desktop"
               "/usr/share/metainfo/$id.metainfo.xml" "/usr/share/man/man1/$program.1.gz"
               "/usr/share/icons/hicolor/scalable/apps/$id.svg")
    for size in "${icon_sizes[@]}"; do
        expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
    done
done
completion=/usr/share/bash-completion/completions/quorvel-harvest
expected+=(/usr/bin/quorvel-harvest /usr/share/man/man1/quorvel-harvest.1.gz "$completion")
examples=/usr/share/doc/quorvel/examples
recipes=("$examples/slurm/harvest-array.sbatch" "$examples/slurm/join-parts.sh"
         "$examples/slurm/submit-harvest.sh" "$examples/parallel/harvest-parallel.sh")
expected+=("${recipes[@]}")
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$listing" || fail "not in the package: $file"
done
# The completion is sourced, never run.
dpkg-deb --contents "$deb" | awk -v file=".$completion" '$6 == file {print $1}' |
    grep -qx -- '-rw-r--r--' || fail "$completion is not a plain file that is not executable"
# The recipes are run as they are installed: dh_fixperms leaves examples executable.
for recipe in "${recipes[@]}"; do
    dpkg-deb --contents "$deb" | awk -v file=".$recipe" '$6 == file {print $1}' |
        grep -qx -- '-rwxr-xr-x' || fail "$recipe is not executable"
done
# The programs' debug information went to the automatic -dbgsym package, one file per program.
debug_files=$(dpkg-deb --contents "$dbgsym" | grep -c '/usr/lib/debug/\.build-id/.*\.debug$' || true)
[ "$debug_files" -ge "${#programs[@]}" ] ||
    fail "$dbgsym holds $debug_files debug files, not one per program"

scratch="$root/build-deb/unpacked"
rm -rf "$scratch"
mkdir -p "$scratch"
dpkg-deb --extract "$deb" "$scratch/root"

# Each PNG is drawn at the size its folder promises (width and height from the PNG header).
for png in "$scratch"/root/usr/share/icons/hicolor/*x*/apps/*.png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "${width}x$height" = "$folder" ] || fail "$png is ${width}x$height"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$scratch/root/usr/share/doc/quorvel/copyright" || fail "copyright is not machine-readable"

echo "== installed-package tests (debian/tests) in a clean root"
# shellcheck source=scripts/clean-roots.sh
. scripts/clean-roots.sh
if ! test_in_clean_root "$root/build-deb/quorvel-$version/" "$root/build-deb/autopkgtest" \
    "$root/$deb"; then
    fail "the installed-package tests (log: build-deb/autopkgtest/log)"
fi
echo

if [ "$failures" -ne 0 ]; then
    echo "Packaging checks: $failures failed." >&2
    exit 1
fi
echo "Packaging checks passed: $deb"
