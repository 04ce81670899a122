# shellcheck shell=bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that press keys: starts a program on Qt's VNC platform and types into it
# through a minimal VNC client over bash's /dev/tcp (RFB 3.3, no authentication).
#   vnc_start PROGRAM [WRAPPER...]   starts it in the current folder, connects on descriptor 3
#   vnc_key KEYSYM                   presses and releases one key
#   vnc_type TEXT                    types printable ASCII text
#   vnc_stop                         closes the connection and ends the program

# shellcheck disable=SC2034  # for the tests that source this
readonly XK_Return=0xff0d XK_F1=0xffbe XK_Alt_L=0xffe9

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# One key event: down flag, then the keysym as four bytes, most significant first.
vnc_key_event() {
    local down=$1 sym=$2
    # shellcheck disable=SC2059  # the format is the bytes, made here
    printf "\\x04\\x$(printf %02x "$down")\\x00\\x00\\x$(printf %02x $((sym >> 24 & 255)))\\x$(printf %02x $((sym >> 16 & 255)))\\x$(printf %02x $((sym >> 8 & 255)))\\x$(printf %02x $((sym & 255)))" >&3
}

vnc_key() {
    vnc_key_event 1 "$1"
    vnc_key_event 0 "$1"
    sleep 0.1
}

# A printable ASCII character's keysym is its code.
vnc_type() {
    local text=$1 i
    for ((i = 0; i < ${#text}; i++)); do
        vnc_key "$(printf '%d' "'${text:i:1}")"
    done
}

vnc_start() {
    local program=$1
    shift
    vnc_port=$((20000 + RANDOM % 20000))
    while port_in_use "$vnc_port"; do
        vnc_port=$((20000 + RANDOM % 20000))
    done
    QT_QPA_PLATFORM="vnc:size=1024x768:port=$vnc_port" "$@" "$program" &
    vnc_pid=$!
    local _
    for _ in $(seq 50); do
        if exec 3<>"/dev/tcp/127.0.0.1/$vnc_port"; then
            # The server's version is answered, then the shared flag; each step is read on its
            # own, hence the pauses.
            sleep 1
            printf 'RFB 003.003\n' >&3
            sleep 0.5
            printf '\001' >&3
            sleep 0.5
            return 0
        fi 2>/dev/null
        sleep 0.2
    done
    echo "no VNC server of $program on port $vnc_port" >&2
    return 1
}

# A wrapper such as strace runs the program as its child: the children end first.
vnc_stop() {
    exec 3>&- || true
    local children
    children=$(cat /proc/"$vnc_pid"/task/*/children 2>/dev/null || true)
    # shellcheck disable=SC2086
    [ -z "$children" ] || kill $children 2>/dev/null || true
    kill "$vnc_pid" 2>/dev/null || true
    wait "$vnc_pid" 2>/dev/null || true
}
