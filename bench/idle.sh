#!/usr/bin/env bash
# What the game costs while nothing happens: each program given is started on a
# virtual X screen (Xvfb) in a scratch folder with one title and the sample
# background, left alone with the strip shown, then made to start the title from
# the title list (a double-click, real X input) and left waiting for a key. Over
# each quiet spell it counts the wake-ups of every thread of the game (voluntary
# and involuntary context switches, /proc/PID/task/*/status) and its processor
# time (/proc/PID/stat), and prints them per second. The programs run one after
# the other in the same screen session, so their rows can be set side by side.
# Usage: idle.sh [--seconds N] <lyrikey executable> [<another one> ...]
set -euo pipefail

seconds=10
if [ "${1:-}" = --seconds ]; then
    seconds=$2
    shift 2
fi
[ $# -ge 1 ] || {
    echo "usage: $0 [--seconds N] <lyrikey executable> [...]" >&2
    exit 2
}
here=$(cd "$(dirname "$0")" && pwd)
source=$(dirname "$here")

if [ -z "${LYRIKEY_IDLE_DISPLAY:-}" ]; then
    for tool in xvfb-run xauth xdotool; do
        command -v "$tool" >/dev/null || {
            echo "idle: $tool is missing (scripts/packages.sh lists it)" >&2
            exit 1
        }
    done
    export LYRIKEY_IDLE_DISPLAY=1
    args=(--seconds "$seconds")
    for exe in "$@"; do args+=("$(realpath "$exe")"); done
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "${args[@]}"
fi

work=
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

# Context switches of every thread, as "name switches" lines (a thread that ends
# during the spell is not counted).
switches() {
    local task name count
    for task in /proc/"$1"/task/*; do
        name=$(sed -n 's/^Name:\t//p' "$task/status" 2>/dev/null | tr ' ' _) || continue
        count=$(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$task/status" 2>/dev/null) ||
            continue
        echo "${task##*/}:$name $count"
    done
}

# Processor time of all threads in nanoseconds (the scheduler's own account,
# finer than the ticks of /proc/PID/stat).
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'
}

# One spell of $2 seconds (default: the quiet spell's length), while $3 (a command)
# runs at its start: wake-ups per second in all and per thread, and the share of a
# core.
measure() {
    local label=$1 length=${2:-$seconds} before after t0 t1 total
    before=$(switches "$pid")
    t0=$(cpu_ns "$pid")
    [ -z "${3:-}" ] || $3
    sleep "$length"
    after=$(switches "$pid")
    t1=$(cpu_ns "$pid")
    total=$(join <(sort <<<"$before") <(sort <<<"$after") |
        awk -v s="$length" '{ d = $3 - $2; sum += d; split($1, id, ":");
             if (d > 0) per = per sprintf(" %s %.1f/s", id[2], d / s) }
             END { printf "%.1f wake-ups/s (%s )", sum / s, per }')
    printf '  %-24s %s, %.3f %% of a core\n' "$label" "$total" \
        "$(awk -v d=$((t1 - t0)) -v s="$length" 'BEGIN { print 100 * d / 1e9 / s }')"
}

for exe in "$@"; do
    echo "== $exe, ${seconds} s per spell"
    work=$(mktemp -d)
    (
        cd "$work"
        mkdir words effects
        cp "$source/sample/back.png" back.png
        cp "$source/sample/effects/左上.txt" effects/
        printf '\xef\xbb\xbfTITLE=テスト\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n歌\r\nINPUT_WORDS=\r\nあいう\r\n' \
            >words/idle.txt
        printf '[MAIN]\r\nX=0\r\nY=0\r\nWIDTH=800\r\nHEIGHT=170\r\n[TITLE_FORM]\r\nX=0\r\nY=300\r\nWIDTH=450\r\nHEIGHT=400\r\n[SCORE_FORM]\r\nX=500\r\nY=300\r\nWIDTH=280\r\nHEIGHT=380\r\n' \
            >lyrikey.ini
    )
    (cd "$work" && exec "$exe" >"$work/log" 2>&1) &
    pid=$!
    list=$(timeout 30 xdotool search --sync --onlyvisible --name '^一覧$' | head -n 1) || {
        echo "idle: $exe: the title list did not show" >&2
        cat "$work/log" >&2
        exit 1
    }
    sleep 3
    measure "strip shown, no play"
    # Double-click the first row of the list (below its tool bar and column headers).
    xdotool mousemove --sync --window "$list" 80 58
    xdotool click --repeat 2 --delay 100 1
    sleep 3
    measure "play waiting for a key"
    # A check that the spells see the game at work: one typed character sets the
    # strip moving (the combo pop, the score roll, its effects) for a while.
    strip=$(xdotool search --onlyvisible --name '^LyrikeyForm$' | head -n 1)
    measure "a key, then 2 s" 2 "xdotool key --window $strip a"
    kill -TERM "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    rm -rf "$work"
    work=
done
