#!/usr/bin/env bash
# Plays one title from start to end on a virtual X screen (Xvfb) with real key
# events (xdotool): start it from the title list by double-clicking its row, type
# its reading, close the program with its exit button, then check "score.txt".
# Usage: play.sh <lyrikey executable> <background picture>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")

if [ -z "${LYRIKEY_E2E_DISPLAY:-}" ]; then
    for tool in xvfb-run xauth xdotool; do
        if ! command -v "$tool" >/dev/null; then
            echo "e2e: $tool is missing (scripts/packages.sh lists it; ./test.sh installs it)" >&2
            exit 1
        fi
    done
    export LYRIKEY_E2E_DISPLAY=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$exe" "$back"
fi

work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: $*" >&2
    echo "--- program output:" >&2
    cat "$work/log" >&2 || true
    exit 1
}

cd "$work"
mkdir words effects
cp "$back" back.png
# One title whose reading is typed with the keys A I U, then K A.
printf '\xef\xbb\xbfTITLE=テスト\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n歌\r\n詞\r\nINPUT_WORDS=\r\nあいう\r\nか\r\n' \
    >words/e2e.txt
printf 'begin\r\n  if State = 0 then EnableTime := 2;\r\nend.\r\n' >effects/左上.txt
# The strip across the top, the title list below it, so neither covers the other
# (a bare X server has no window manager to keep the strip on top).
printf '[MAIN]\r\nX=0\r\nY=0\r\nWIDTH=800\r\nHEIGHT=170\r\n[TITLE_FORM]\r\nX=0\r\nY=300\r\nWIDTH=450\r\nHEIGHT=400\r\n' \
    >lyrikey.ini

"$exe" >"$work/log" 2>&1 &
pid=$!

find_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
list=$(find_window '^一覧$') || fail "the title list did not show"
strip=$(find_window '^LyrikeyForm$') || fail "the strip did not show"
[ -n "$list" ] && [ -n "$strip" ] || fail "windows not found"
sleep 1

# Double-click the first row of the list (below its tool bar and column headers).
xdotool mousemove --sync --window "$list" 80 58
xdotool click --repeat 2 --delay 100 1
sleep 1

# Type with real key events into the strip.
xdotool windowfocus --sync "$strip"
sleep 0.5
xdotool key --delay 80 a i u k a
sleep 0.5

# The exit button: the last button of the right tool bar, at the top-right corner.
xdotool mousemove --sync --window "$strip" 778 14
xdotool click 1

for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    fail "the program did not end after the exit button"
fi
wait "$pid" || fail "the program ended with an error"
pid=

[ -f score.txt ] || fail "no score.txt"
grep -aq '^NAME=e2e.txt' score.txt || fail "score.txt has no record of the title: $(cat score.txt)"
grep -aq '^RANK=0' score.txt || fail "the play is not ranked S: $(cat score.txt)"
grep -aq '^SUCCESS=4' score.txt || fail "not every character was counted: $(cat score.txt)"
grep -aq '^MISS=0' score.txt || fail "misses were counted: $(cat score.txt)"
# The play is also a line of the history.
grep -aqE '^[0-9T:+-]+,e2e\.txt,テスト,4,4,0,4,[0-9]+,[0-9]+,S'$'\r''$' history.csv ||
    fail "history.csv has no line of the play: $(cat history.csv 2>&1)"
grep -aq '^X=' lyrikey.ini || fail "the settings were not written"
[ -f words/e2e.txt ] || fail "the title file is gone"
echo "e2e: played to the end and stored: $(tr -d '\r' <score.txt | head -n 8 | tr '\n' ' ')"

# A second start ended by SIGTERM still does its closing work: the settings file,
# removed here, is written again and the stored score stays.
rm lyrikey.ini
"$exe" >"$work/log" 2>&1 &
pid=$!
find_window '^LyrikeyForm$' >/dev/null || fail "the strip did not show on the second start"
kill -TERM "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
wait "$pid" || fail "the program ended with an error after SIGTERM"
pid=
[ -f lyrikey.ini ] || fail "SIGTERM: the settings were not written"
grep -aq '^NAME=e2e.txt' score.txt || fail "SIGTERM: the stored score was lost"
echo "e2e: SIGTERM saved the settings and kept the score"

# SIGTERM while the start-up is held by a message box (the background picture is
# missing): the box goes, and the closing work is done all the same.
mv back.png back.keep
rm lyrikey.ini
"$exe" >"$work/log" 2>&1 &
pid=$!
find_window '^Lyrikey$' >/dev/null || fail "the message box of the start did not show"
kill -TERM "$pid"
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM during the start-up box did not end the program"
wait "$pid" || fail "the program ended with an error after SIGTERM during the start-up box"
pid=
[ -f lyrikey.ini ] || fail "SIGTERM during the start-up box: the settings were not written"
mv back.keep back.png
echo "e2e: SIGTERM during the start-up box closed it and saved the settings"

# SIGTERM at any moment of the start, up to a shown window, ends the program
# through its closing work. Only a signal that comes before the program itself
# runs (while the loader maps its libraries) may end it unsaved, with nothing
# read yet; the first delays may hit that.
for delay in 0 0.05 0.1 0.2 0.3 0.5 0.8 1.2; do
    rm -f lyrikey.ini
    "$exe" >"$work/log" 2>&1 &
    pid=$!
    sleep "$delay"
    kill -TERM "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "SIGTERM after ${delay} s did not end the program"
    status=0
    wait "$pid" || status=$?
    pid=
    if [ "$status" -eq 143 ] && { [ "$delay" = 0 ] || [ "$delay" = 0.05 ]; }; then
        continue # the signal came before the program ran
    fi
    [ "$status" -eq 0 ] || fail "SIGTERM after ${delay} s: the program ended with status $status"
    [ -f lyrikey.ini ] || fail "SIGTERM after ${delay} s: the settings were not written"
done
echo "e2e: SIGTERM at every moment of the start saved the settings"
