#!/usr/bin/env bash
# A timed play of a bundled song on a virtual X screen, its music in the null
# output of a sound server of its own: the timed play button starts the song and
# the play together; keys typed before a line's time count nothing, the first
# line is typed in its time, the second runs out and is lost, and the play ends
# at the end of the last line. The record goes to "score-timed.txt", score.txt
# stays without it, and the history row says the play was timed. Skipped (status
# 77) where no sound server can be started.
# Usage: timed.sh <lyrikey executable> <background picture> <song>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")
song=$(realpath "$3")

source "$(dirname "$0")/e2e.sh"
e2e_begin_on_screen "$@"

start_sound_server

game_folder music timing
cp "$song" music/song.ogg
# Two lines: あいう from 2 s, かき from 5 s to 8 s.
write_title e2e.txt テスト music/song.ogg 歌 あいう 詞 かき
printf '\xef\xbb\xbf[00:02.00]歌\r\n[00:05.00]詞\r\n[00:08.00]\r\n' >timing/e2e.lrc
write_effect
write_settings 300

start_with_windows
double_click_title
# The timed play button: after the music and restart buttons, a gap of 8 and the
# 136-wide mode box, behind the 3-pixel edge.
xdotool mousemove --sync --window "$strip" $((3 + 35 + 35 + 8 + 136 + 17)) 15
xdotool click 1
start=$(date +%s%N)
# Waits until $1 seconds after the play started.
at() {
    local now
    now=$(date +%s%N)
    local left=$(((start + $1 * 1000000000 - now) / 1000000))
    if [ "$left" -gt 0 ]; then
        sleep "$((left / 1000)).$(printf '%03d' $((left % 1000)))"
    fi
}
xdotool windowfocus --sync "$strip"
at 1
# Before the first line's time: neither typed nor missed.
xdotool key --delay 60 a x
at 3
xdotool key --delay 60 a i u
# The second line waits: these keys count nothing either.
xdotool key --delay 60 k a
at 6
xdotool key --delay 60 k a
# き is not typed: its line runs out at 8 s and the play ends.
at 10
xdotool mousemove --sync --window "$strip" $((800 - 3 - 183 + 148 + 17)) 15
xdotool click 1
wait_end "the exit button"

[ -f score-timed.txt ] || fail "no score-timed.txt"
value() { tr -d '\r' <"$1" | sed -n "s/^$2=//p"; }
[ "$(value score-timed.txt NAME)" = e2e.txt ] || fail "the timed record is not the title's: $(cat score-timed.txt)"
[ "$(value score-timed.txt SUCCESS)" = 4 ] || fail "the timed record: $(cat score-timed.txt)"
[ "$(value score-timed.txt MISS)" = 0 ] || fail "keys while waiting were missed: $(cat score-timed.txt)"
[ "$(value score-timed.txt CHAR_COUNT)" = 5 ] || fail "the timed record: $(cat score-timed.txt)"
[ ! -s score.txt ] || fail "the timed play reached score.txt: $(cat score.txt)"
tail -n 1 history.csv | tr -d '\r' | grep -qE ',timed,1\.00,[0-9a-f-]+\.csv$' || fail "the history row: $(cat history.csv)"
echo "e2e: the lines ended on time and the timed record was stored apart: $(tail -n 1 history.csv)"
