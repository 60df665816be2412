#!/usr/bin/env bash
# Starts that must not become a second game, under a window manager (openbox) on
# a virtual X screen (Xvfb):
# - "--help" and "--version" print their text and end at once, even without a
#   display, and write no file;
# - a second start on the folder of a running game ends with a message and brings
#   the running game's strip to the front; the running game goes on alone, and
#   its lock is gone when it ends.
# Usage: second.sh <lyrikey executable> <background picture>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")

source "$(dirname "$0")/e2e.sh"
e2e_need openbox
e2e_begin_on_screen "$@"

for option in --help -h; do
    out=$(DISPLAY= timeout 10 "$exe" "$option") || fail "$option did not end well"
    grep -q '^使い方: lyrikey' <<<"$out" || fail "$option printed no usage: $out"
done
for option in --version -v; do
    out=$(DISPLAY= timeout 10 "$exe" "$option") || fail "$option did not end well"
    [ "$out" = "Lyrikey 1.00" ] || fail "$option printed: $out"
done
[ -z "$(ls -A)" ] || fail "the options wrote files: $(ls -A)"

e2e_start_openbox
game_folder
write_effect '  if State = 0 then EnableTime := 2;'
write_settings 400

start_with_windows
xdotool windowactivate --sync "$list"
sleep 0.5
[ "$(xdotool getactivewindow)" = "$list" ] || fail "the title list could not be activated"

# The second start on the same folder.
status=0
timeout 20 "$exe" >"$work/second.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the second start ended with $status: $(cat "$work/second.log")"
grep -q 'すでに動いています' "$work/second.log" ||
    fail "the second start said nothing: $(cat "$work/second.log")"
kill -0 "$pid" 2>/dev/null || fail "the running game ended"
sleep 0.5
[ "$(xdotool getactivewindow)" = "$strip" ] || fail "the running game's strip did not come to the front"
[ "$(xdotool search --onlyvisible --name '^LyrikeyForm$' | wc -l)" = 1 ] || fail "a second strip showed"
[ -e lyrikey.lock ] || fail "the running game holds no lock"

exit_program
[ ! -e lyrikey.lock ] || fail "the lock stayed after the game ended"
echo "e2e: --help and --version started nothing; a second start brought the running game to the front"
