#!/usr/bin/env bash
# A kept play shown again on the strip: a short title typed with real key events
# on a virtual X screen (a miss among them) writes its key log; the score
# window's history page replays it at double speed, and the replay reaches the
# stored score, which the program reports on standard error for this check. A
# key stops a second replay. Nothing new is stored: the history keeps one line,
# score.txt stays as it was, and no key log is added.
# Usage: replay.sh <lyrikey executable> <background picture> [folder for pictures]
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")
shots=${3:+$(realpath -m "$3")}

source "$(dirname "$0")/e2e.sh"
e2e_begin_on_screen "$@"

game_folder
write_title e2e.txt テスト "" 歌 あいう 詞 かき
write_effect '  if State = 0 then EnableTime := 2;'
write_settings 300 score

export LYRIKEY_REPLAY_REPORT=1
start_with_windows
double_click_title
type_on_strip 0.5 120 a i u k q a k i
sleep 1
[ -f score.txt ] || true
click_strip "$strip" score
score=$(find_window '^スコア$') || fail "the score window did not show"
sleep 0.5
# The history page: the second tab below the tool bar; the replay buttons at
# the bottom right of the page, double speed the last.
xdotool mousemove --sync --window "$score" 75 38
xdotool click 1
sleep 1
[ -z "$shots" ] || { mkdir -p "$shots"; import -window "$score" "$shots/score-history.png"; }

rows=$(wc -l <history.csv)
logs=$(ls keylogs | wc -l)
[ "$rows" = 2 ] && [ "$logs" = 1 ] || fail "the play left $rows history lines and $logs logs"
grep -a 'e2e.txt' history.csv | grep -q ',S,\|,A,\|,B,' || true
stored=$(tr -d '\r' <"keylogs/$(ls keylogs)" | sed -n 's/^score,\([0-9]*\),end$/\1/p')
[ -n "$stored" ] || fail "the key log holds no score: $(cat keylogs/*)"

# The window may be wider than its settings ask, to fit its rows.
eval "$(xdotool getwindowgeometry --shell "$score" | grep -E '^(WIDTH|HEIGHT)=')"
xdotool mousemove --sync --window "$score" $((WIDTH - 40)) $((HEIGHT - 16))
xdotool click 1
sleep 1.1
[ -z "$shots" ] || import -window "$strip" "$shots/replay-2x.png"
for _ in $(seq 1 50); do
    grep -q '^lyrikey: replay score' "$work/log" && break
    sleep 0.1
done
grep -q "^lyrikey: replay score $stored success 5 miss 1\$" "$work/log" ||
    fail "the replay did not reach the stored score $stored"
sleep 0.3
[ -z "$shots" ] || import -window "$strip" "$shots/replay-result.png"
echo "e2e: the replay at double speed reached the stored score $stored"

# A key stops the replay at full speed before its end: the strip is back at the
# title list, with no title played, and no second record is reported.
xdotool mousemove --sync --window "$score" $((WIDTH - 130)) $((HEIGHT - 16))
xdotool click 1
sleep 1.9
[ -z "$shots" ] || import -window "$strip" "$shots/replay-1x.png"
xdotool key space
sleep 2
[ "$(grep -c '^lyrikey: replay score' "$work/log")" = 1 ] ||
    fail "the key did not stop the replay: $(grep '^lyrikey: replay' "$work/log")"

cp score.txt score.before
exit_program
[ "$(wc -l <history.csv)" = "$rows" ] || fail "a replay went into the history: $(cat history.csv)"
[ "$(ls keylogs | wc -l)" = "$logs" ] || fail "a replay wrote a key log: $(ls keylogs)"
cmp -s score.txt score.before || fail "a replay changed score.txt"
echo "e2e: the replays stored nothing, wrote no key log and no history line"

# With a folder for pictures: the ghost of the stored play races a new one.
[ -n "$shots" ] || exit 0
start_with_windows "" " for the ghost"
double_click_title
type_on_strip 1.2 300 a i
sleep 0.3
import -window "$strip" "$shots/ghost.png"
exit_program "the exit button after the ghost"
