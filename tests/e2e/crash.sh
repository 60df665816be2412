#!/usr/bin/env bash
# The game killed (SIGKILL, no closing work) again and again during a play on a
# virtual X screen with real key events: after a few keys, while the keys come,
# at the last key, which stores the play, and as soon as the play's history row
# is there, before its key log ends in its score. After each kill the data
# folder is read back by the store check (every key log, history.csv and
# score.txt whole, each play of the history kept, no log ending in a score the
# history does not hold), score.txt is the old file or
# a whole new one that holds the play, the history only grows, and the next
# start shows its windows with no message. A last play is ended with the exit
# button and must store.
# Usage: crash.sh <lyrikey executable> <store check> <background picture> [kills]
set -euo pipefail

exe=$(realpath "$1")
check=$(realpath "$2")
back=$(realpath "$3")
kills=${4:-30}

source "$(dirname "$0")/e2e.sh"
e2e_begin_on_screen "$@"

game_folder
# A title for each kill and one more, each typed with the fifteen keys below:
# the first stored play of a title adds its record, so that score.txt changes
# with every stored play.
for n in $(seq -w 0 "$kills"); do
    write_title "t$n.txt" "t$n" "" 上 あいうえお 下 かきくけこ
done
keys=(a i u e o k a k i k u k e k o)
write_effect '  if State = 0 then EnableTime := 2;'
write_settings 300

# The first visible window named $1, polled more often than xdotool's own wait.
wait_window() {
    local _ id
    for _ in $(seq 1 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

# A random number of milliseconds below $1, as seconds for sleep.
random_wait() {
    printf '0.%03d' $((RANDOM % $1))
}

# Starts the game and the title named $1, and gives the strip the keyboard.
# The start must show no message.
start_title() {
    start_program
    list=$(wait_window '^一覧$') || fail "start $kill: the title list did not show"
    strip=$(wait_window '^LyrikeyForm$') || fail "start $kill: the strip did not show"
    if xdotool search --onlyvisible --name '^Lyrikey$' >/dev/null 2>&1; then
        fail "start $kill: the start showed a message"
    fi
    # A click on the first row gives the list the keyboard; the title's name
    # typed selects its row, and Enter starts it.
    xdotool mousemove --sync --window "$list" 80 58 click 1
    xdotool type --delay 15 "$1"
    xdotool key Return
    xdotool windowfocus --sync "$strip"
}

# The lines of history.csv, its header included.
rows() {
    local count
    count=$(grep -ac . history.csv 2>/dev/null) || true
    echo "${count:-0}"
}

# Whether history.csv has more than $1 lines, read without starting a process,
# so that the poll is quick enough to land between two writes of the game.
rows_over() {
    local n=0 line
    [ -f history.csv ] || return 1
    while IFS= read -r line; do
        [ -n "$line" ] && n=$((n + 1))
    done <history.csv
    [ "$n" -gt "$1" ]
}

stored=0
unstored=0
mid=0
for kill in $(seq 1 "$kills"); do
    title=$(printf 't%0*d' ${#kills} "$kill")
    rm -f score.old
    [ -f score.txt ] && cp score.txt score.old
    rows_before=$(rows)
    start_title "$title"
    case $((kill % 4)) in
    0) # after a few keys
        xdotool key --delay 25 "${keys[@]:0:$((1 + RANDOM % 10))}"
        sleep "$(random_wait 200)"
        ;;
    1) # at the last key, which stores the play: the kill goes at once after
        # the key is sent, often while the play is being stored
        xdotool key --delay 25 "${keys[@]:0:${#keys[@]}-1}"
        sleep 0.05
        xdotool key "${keys[-1]}" &
        sleep "$(random_wait 30)"
        ;;
    2) # while the keys come
        xdotool key --delay 40 "${keys[@]}" &
        sleep "$(random_wait 700)"
        ;;
    3) # as soon as the play's history row is there, while its log's score
        # line is written after it
        xdotool key --delay 25 "${keys[@]:0:${#keys[@]}-1}"
        sleep 0.05
        xdotool key "${keys[-1]}" &
        for _ in $(seq 1 20000); do
            rows_over "$rows_before" && break
        done
        ;;
    esac
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    wait # the keys still typing go to no window
    "$check" . >"$work/check.log" 2>&1 ||
        fail "kill $kill: the data does not read back: $(cat "$work/check.log")"
    if [ -f score.old ] && cmp -s score.txt score.old; then
        unstored=$((unstored + 1))
    elif [ ! -f score.old ] && [ ! -f score.txt ]; then
        unstored=$((unstored + 1))
    else
        # A new file, whole (the check read it), with the play's record in it.
        grep -aq "^NAME=$title.txt"$'\r'"\$" score.txt ||
            fail "kill $kill: score.txt changed without the play of $title: $(cat score.txt)"
        stored=$((stored + 1))
        [ "$(rows)" -gt "$rows_before" ] || mid=$((mid + 1))
    fi
    [ "$(rows)" -ge "$rows_before" ] || fail "kill $kill: the history lost rows"
done
echo "e2e: $kills kills: $stored plays stored ($mid killed between score.txt and the history row), $unstored not; $(tail -n 1 "$work/check.log")"

# The next start plays to its end and closes with its own closing work.
rows_before=$(rows)
kill=last
start_title "$(printf 't%0*d' ${#kills} 0)"
xdotool key --delay 25 "${keys[@]}"
sleep 0.5
exit_program "the exit button after the kills"
"$check" . >"$work/check.log" 2>&1 ||
    fail "after the last play: the data does not read back: $(cat "$work/check.log")"
[ "$(rows)" -gt "$rows_before" ] || fail "the last play made no history row"
log=$(tail -n 1 history.csv | row_key_log)
[ -f "$log" ] || fail "the last play's history row names no key log: $(tail -n 1 history.csv)"
echo "e2e: the start after the kills played, stored and closed: $(cat "$work/check.log")"
