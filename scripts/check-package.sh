#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The packaging checks: the desktop entries and the AppStream metainfo validate cleanly, the
# Debian package builds (scripts/package.sh), lintian finds no error and no warning in it, it
# holds every file it should, and the full edition run from the unpacked package finds its help
# book. Installs what it needs; run as root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The checks' tools, and scripts/package.sh's, installed at once.
bash scripts/install-deps.sh --packaging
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
    grep -qx "Exec=$program" "$entry" || fail "$entry does not start $program"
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

echo "== package"
bash scripts/package.sh
version=$(sed -n 's/^project(Quorvel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb="dist/quorvel_${version}_$(dpkg --print-architecture).deb"

echo "== lintian"
report=$(lintian --info --display-info --display-experimental --pedantic "$deb" 2>&1 | grep -v '^running with root privileges')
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
for file in "${expected[@]}"; do
    grep -qxF "$file" <<<"$listing" || fail "not in the package: $file"
done

scratch="$root/build-deb/unpacked"
rm -rf "$scratch"
mkdir -p "$scratch/work"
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

echo "== the unpacked full edition finds its help book"
# The book is read when help is first asked for, so the program must be sent F1. The offscreen
# platform takes no input; Qt's VNC platform is as headless and takes key presses from a VNC
# client, here a minimal one over bash's /dev/tcp. strace shows which files the program opens.
program="$scratch/root/usr/bin/HTML_Quorvel"
book="$scratch/root/usr/share/quorvel/help"
trace="$scratch/openat.trace"
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=$((20000 + RANDOM % 20000))
while port_in_use "$port"; do
    port=$((20000 + RANDOM % 20000))
done
send_f1() {
    printf '\004\001\000\000\000\000\377\276' >&3  # KeyEvent, pressed, keysym F1
    printf '\004\000\000\000\000\000\377\276' >&3  # released
}
opened_topic() { grep -F "\"$book/$1\", O_RDONLY" "$trace" | grep -qE '\) = [0-9]+$'; }

(cd "$scratch/work" && QT_QPA_PLATFORM="vnc:size=1024x768:port=$port" \
    exec strace -f -e trace=openat -o "$trace" "$program") &
tracer=$!
connected=false
for _ in $(seq 50); do
    if exec 3<>"/dev/tcp/127.0.0.1/$port"; then
        connected=true
        break
    fi 2>/dev/null
    sleep 0.2
done
if $connected; then
    # RFB 3.3 handshake: the server's version is answered, then the shared flag; each step is
    # read on its own, hence the pauses. F1 is pressed again until the book is read.
    sleep 1
    printf 'RFB 003.003\n' >&3
    sleep 0.5
    printf '\001' >&3
    sleep 0.5
    for _ in $(seq 15); do
        send_f1
        sleep 1
        if opened_topic 100.html; then
            break
        fi
    done
    exec 3>&-
else
    fail "no VNC server of the program on port $port"
fi
tracee=$(awk 'NR == 1 {print $1}' "$trace" 2>/dev/null || true)
if [ -n "$tracee" ]; then
    kill "$tracee" 2>/dev/null || true
fi
wait "$tracer" || true

for topic in 100.html 9999.html; do
    if opened_topic "$topic"; then
        echo "read $book/$topic"
    else
        fail "the unpacked HTML_Quorvel did not read $book/$topic"
        grep -F 'help' "$trace" >&2 || true
    fi
done

if [ "$failures" -ne 0 ]; then
    echo "Packaging checks: $failures failed." >&2
    exit 1
fi
echo "Packaging checks passed: $deb"
