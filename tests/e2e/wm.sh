#!/usr/bin/env bash
# The strip under a window manager (openbox) on a virtual X screen (Xvfb):
# - a click whose press and release arrive together starts no window move: the
#   strip stays where it is when the pointer goes on, and the keys still reach
#   the play, which is typed to its end and stored;
# - the score window, where it lies over the strip, is in front of it while it is
#   active, and the strip is in front again when it is clicked;
# - a real drag still moves the strip, and the move ends with the release, with
#   any button;
# - the program ends at once after its closing work (the time is printed).
# Usage: wm.sh <lyrikey executable> <background picture>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")

source "$(dirname "$0")/e2e.sh"
e2e_need openbox xprop
e2e_begin_on_screen "$@"
e2e_start_openbox

game_folder
write_title e2e.txt テスト "" 歌 あいう
write_effect '  if State = 0 then EnableTime := 2;'
write_settings 400

start_with_windows
[ -n "$list" ] && [ -n "$strip" ] || fail "windows not found"

double_click_title 0.5

position() {
    eval "$(xdotool getwindowgeometry --shell "$strip")"
    echo "$X,$Y"
}
home=$(position)

# Quick clicks on the drawing surface: press and release with no time between.
for x in 300 340 380; do
    xdotool mousemove --sync --window "$strip" "$x" 100 click 1
done
sleep 0.3
xdotool mousemove --sync 700 700
sleep 0.5
[ "$(position)" = "$home" ] || fail "a quick click started a move: the strip went from $home to $(position)"

type_on_strip 0.3 80 a i u
sleep 0.5
[ "$(position)" = "$home" ] || fail "the strip moved while typing: $home to $(position)"

# The score window at its default place lies over the strip's right part: while
# it is active it is in front of the strip, which comes back in front when it is
# clicked itself.
click_strip "$strip" score
score=$(find_window '^スコア$') || fail "the score window did not show"
sleep 0.5
stacked_above "$score" "$strip" || fail "the score window opened behind the strip"
xdotool mousemove --sync --window "$strip" 250 100 click 1
sleep 0.5
stacked_above "$strip" "$score" || fail "the clicked strip stayed behind the score window"
xdotool mousemove --sync 600 300 click 1
sleep 0.5
stacked_above "$score" "$strip" || fail "the clicked score window stayed behind the strip"
xdotool mousemove --sync --window "$strip" 250 100 click 1
sleep 0.5
[ "$(position)" = "$home" ] || fail "the strip moved: $home to $(position)"

# A real drag: the strip follows while the button is down and stays after it.
xdotool mousemove --sync --window "$strip" 300 100 mousedown 1
for step in 10 20 40 60 80; do
    xdotool mousemove --sync --window "$strip" $((300 + step)) $((100 + step))
    sleep 0.1
done
xdotool mouseup 1
sleep 0.5
moved=$(position)
[ "$moved" != "$home" ] || fail "a drag did not move the strip"
xdotool mousemove --sync 900 900
sleep 0.5
[ "$(position)" = "$moved" ] || fail "the move went on after the release: $moved to $(position)"

# A drag with the right or the middle button moves the strip too, and the move ends
# with the release of that button, not with the next left click.
for button in 3 2; do
    before=$(position)
    xdotool mousemove --sync --window "$strip" 300 100 mousedown "$button"
    for step in 10 20 40 60 80; do
        xdotool mousemove --sync --window "$strip" $((300 - step)) $((100 + step))
        sleep 0.1
    done
    xdotool mouseup "$button"
    sleep 0.5
    moved=$(position)
    [ "$moved" != "$before" ] || fail "a drag with button $button did not move the strip"
    xdotool mousemove --sync 100 900
    sleep 0.5
    [ "$(position)" = "$moved" ] ||
        fail "the move with button $button went on after its release: $moved to $(position)"
done

# The exit button: the last button of the right tool bar.
eval "$(xdotool getwindowgeometry --shell "$strip")"
xdotool mousemove --sync --window "$strip" $((WIDTH - 15)) 14
start=$(date +%s%N)
xdotool click 1
for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after the exit button"
wait "$pid" || fail "the program ended with an error"
pid=
echo "e2e: the program ended $(( ($(date +%s%N) - start) / 1000000 )) ms after the exit button"

grep -aq '^NAME=e2e.txt' score.txt 2>/dev/null || fail "the typed play was not stored: $(cat score.txt 2>&1)"
grep -aq '^SUCCESS=3' score.txt || fail "keys were lost: $(cat score.txt)"
echo "e2e: quick clicks started no move, a drag moved the strip, the play was typed and stored"
