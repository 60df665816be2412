#!/usr/bin/env bash
# Plays one title from start to end on a virtual X screen (Xvfb) with real key
# events (xdotool): start it from the title list by double-clicking its row, end
# it with Escape and start it again with Enter in the list, type its reading with
# F5 and modifier keys in between, move the reading line in the layout mode with
# real mouse events, show the score window, close the program with its exit
# button, then check "score.txt" and the settings. A later start deletes the stored score from the
# score window, which it shows only for the title's record.
# Usage: play.sh <lyrikey executable> <background picture>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")

source "$(dirname "$0")/e2e.sh"
e2e_begin_on_screen "$@"

game_folder
# One title whose reading is typed with the keys A I U, then K A.
write_title e2e.txt テスト "" 歌 あいう 詞 か
write_effect '  if State = 0 then EnableTime := 2;'
# The strip across the top, the title list and the score window below it, so that
# none covers another (a bare X server has no window manager to keep the strip on
# top). The reading line at its default place.
write_settings 300 score
printf '[KANA]\r\nX=15\r\nY=40\r\n' >>lyrikey.ini

start_with_windows
[ -n "$list" ] && [ -n "$strip" ] || fail "windows not found"

# Double-click the first row of the list.
double_click_title

# Escape ends the play without storing it and gives the keyboard to the title
# list, where Enter starts the selected title again.
type_on_strip 0.5 80 a Escape
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$list" ] || fail "Escape did not bring the title list to the front"
xdotool key Return
sleep 1

# Type with real key events into the strip. F5 restarts the title; Shift, Ctrl,
# Alt, the Windows key, Caps Lock and Num Lock pressed on their own are no misses.
type_on_strip 0.5 80 a i F5
xdotool key --delay 80 a shift i ctrl alt u Super_L Caps_Lock k Caps_Lock Num_Lock a Num_Lock
sleep 0.5

# The layout mode: the strip grows by its tool panel, which pushes the drawing
# surface down by 27. The reading label's top-left corner is then at the settings'
# (15, 40) plus the surface's place: the edge (3) across, and the edge, the tool
# bar row and the tool panel (3 + 25 + 27) down. Drag it by (40, 20) with the left
# button, then leave the mode.
click_strip "$strip" layout
height=$(xdotool getwindowgeometry --shell "$strip" | sed -n 's/^HEIGHT=//p')
[ "$height" = 197 ] || fail "the layout mode did not make room for its tools: height $height"
xdotool mousemove --sync --window "$strip" $((3 + 15 + 12)) $((3 + 25 + 27 + 40 + 8))
xdotool mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove --sync --window "$strip" $((3 + 15 + 12 + 10 * step)) $((3 + 25 + 27 + 40 + 8 + 5 * step))
    sleep 0.1
done
xdotool mouseup 1
sleep 0.3
click_strip "$strip" layout

# The score window after the stored play.
click_strip "$strip" score
find_window '^スコア$' >/dev/null || fail "the score window did not show"

# The exit button: the last button of the right tool bar.
exit_program

[ -f score.txt ] || fail "no score.txt"
grep -aq '^NAME=e2e.txt' score.txt || fail "score.txt has no record of the title: $(cat score.txt)"
grep -aq '^RANK=0' score.txt || fail "the play is not ranked S: $(cat score.txt)"
grep -aq '^SUCCESS=4' score.txt || fail "not every character was counted: $(cat score.txt)"
grep -aq '^MISS=0' score.txt || fail "misses were counted (a modifier, F5 or Escape?): $(cat score.txt)"
# The play is also a line of the history.
grep -aqE '^[0-9T:+-]+,e2e\.txt,テスト,4,4,0,4,[0-9]+,[0-9]+,S,untimed,1\.00,[0-9a-f-]+\.csv'$'\r''$' history.csv ||
    fail "history.csv has no line of the play: $(cat history.csv 2>&1)"
# Its last column names the play's key log, which holds every key and the score.
log=$(grep -a e2e.txt history.csv | row_key_log)
[ "$(grep -ac ',[acwel]'$'\r''$' "$log")" -ge 4 ] && grep -aq '^score,[0-9]*,end'$'\r''$' "$log" ||
    fail "the play's key log is not whole: $(cat "$log" 2>&1)"
[ "$(grep -ac e2e.txt history.csv)" = 1 ] || fail "the play ended by Escape was stored: $(cat history.csv)"
grep -aq '^X=' lyrikey.ini || fail "the settings were not written"
[ -f words/e2e.txt ] || fail "the title file is gone"
echo "e2e: played to the end and stored: $(tr -d '\r' <score.txt | head -n 8 | tr '\n' ' ')"
[ "$(ini_value KANA X)" = 55 ] && [ "$(ini_value KANA Y)" = 60 ] ||
    fail "the dragged reading line is not at (55, 60): $(ini_value KANA X), $(ini_value KANA Y)"
[ "$(ini_value MAIN HEIGHT)" = 170 ] || fail "the strip's height is not 170: $(ini_value MAIN HEIGHT)"
echo "e2e: the reading line was dragged to (55, 60) in the layout mode"

# The score window shows the started title's record, and its delete button asks
# to clear it (without a record it would only ask to pick a title). OK clears it.
# The program is closed with the layout mode on: the strip's own height is stored.
start_with_windows "" " on the second start"
double_click_title
click_strip "$strip" score
score=$(find_window '^スコア$') || fail "the score window did not show on the second start"
# Its only tool button, at the left of its tool bar.
xdotool mousemove --sync --window "$score" 17 12
xdotool click 1
sleep 1
xdotool key Return
sleep 0.5
click_strip "$strip" layout
exit_program "the exit button on the second start"
grep -aq '^NAME=e2e.txt' score.txt && fail "the score window did not clear the record: $(cat score.txt)"
[ "$(ini_value MAIN HEIGHT)" = 170 ] ||
    fail "closed in the layout mode, the strip's height is not 170: $(ini_value MAIN HEIGHT)"
echo "e2e: the score window cleared the title's record; closing in the layout mode kept the height"

# Removes the settings, starts the program and sends it SIGTERM once a window
# named $1 shows ($2 the message if none does): the program must end well and
# write the settings again. $3 names the moment for a failure.
terminate_when_shown() {
    rm lyrikey.ini
    start_program
    find_window "$1" >/dev/null || fail "$2"
    kill -TERM "$pid"
    wait_end "$3"
    [ -f lyrikey.ini ] || fail "$3: the settings were not written"
}

# A start ended by SIGTERM still does its closing work: the settings file,
# removed here, is written again and the stored score stays.
printf 'NAME=kept.txt\r\n' >score.txt
terminate_when_shown '^LyrikeyForm$' "the strip did not show on the second start" SIGTERM
grep -aq '^NAME=kept.txt' score.txt || fail "SIGTERM: the stored score was lost"
echo "e2e: SIGTERM saved the settings and kept the score"

# SIGTERM while the start-up is held by a message box (the background picture is
# missing): the box goes, and the closing work is done all the same.
mv back.png back.keep
terminate_when_shown '^Lyrikey$' "the message box of the start did not show" \
    "SIGTERM during the start-up box"
mv back.keep back.png
echo "e2e: SIGTERM during the start-up box closed it and saved the settings"

# SIGTERM at any moment of the start, up to a shown window, ends the program
# through its closing work. Only a signal that comes before the program itself
# runs (while the loader maps its libraries) may end it unsaved, with nothing
# read yet: whether the program held or caught SIGTERM when it was sent is read
# from /proc, so a slow loader on a busy machine is told apart from a lost save.
term_handled() {
    local mask
    for mask in $(awk '/^Sig(Blk|Cgt):/ { print $2 }' "/proc/$1/status" 2>/dev/null); do
        (( (16#$mask & 0x4000) != 0 )) && return 0
    done
    return 1
}
for delay in 0 0.05 0.1 0.2 0.3 0.5 0.8 1.2; do
    rm -f lyrikey.ini
    start_program
    sleep "$delay"
    handled=no
    term_handled "$pid" && handled=yes
    kill -TERM "$pid"
    wait_gone "$pid" || fail "SIGTERM after ${delay} s did not end the program"
    status=0
    wait "$pid" || status=$?
    pid=
    if [ "$status" -eq 143 ] && [ "$handled" = no ]; then
        continue # the signal came before the program ran
    fi
    [ "$status" -eq 0 ] || fail "SIGTERM after ${delay} s: the program ended with status $status"
    [ -f lyrikey.ini ] || fail "SIGTERM after ${delay} s: the settings were not written"
done
echo "e2e: SIGTERM at every moment of the start saved the settings"
