#!/usr/bin/env bash
# Ctrl+C on the launcher that started the game on a virtual screen (no display):
# the interrupt goes to the terminal's whole foreground group, and the game must
# still save before the screen goes. Several tries, since the fault was a race.
# Usage: interrupt.sh <launcher> <lyrikey executable> <sample folder>
set -euo pipefail

launcher=$(realpath "$1")
exe=$(realpath "$2")
sample=$(realpath "$3")
source "$(dirname "$0")/e2e.sh"
e2e_need xvfb-run xauth setsid python3
e2e_begin

group=
stop_group() {
    if [ -n "$group" ]; then
        kill -KILL -- "-$group" 2>/dev/null || true
    fi
}
e2e_more_cleanup=stop_group

for try in 1 2 3 4 5; do
    rm -f "$work/data/lyrikey.ini"
    # As a terminal starts it: a process group of its own, the interrupt not ignored.
    env -u DISPLAY -u WAYLAND_DISPLAY LYRIKEY_PROGRAM="$exe" LYRIKEY_SAMPLE="$sample" \
        python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.setsid()
os.execv(sys.argv[1], sys.argv[1:])' "$launcher" --data "$work/data" >"$work/log" 2>&1 &
    group=$!
    # The game is up once it has read its settings and shown its windows.
    sleep 3
    kill -INT -- "-$group"
    wait_gone "$group" || fail "try $try: Ctrl+C did not end the launcher"
    status=0
    wait "$group" || status=$?
    group=
    [ "$status" -eq 0 ] || fail "try $try: ended with status $status"
    [ -f "$work/data/lyrikey.ini" ] || fail "try $try: the settings were not saved"
    grep -q 'connection broke' "$work/log" && fail "try $try: the screen went before the game"
done
echo "e2e: Ctrl+C on the launcher let the game save, $try times out of $try"
