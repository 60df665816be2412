#!/usr/bin/env bash
# A termination signal while an effect script runs without end: the first typed key
# starts a script whose loop body is ten thousand statements long, the program is
# sent SIGTERM, and it must end within seconds with its closing save done.
# Usage: script-signal.sh <lyrikey executable> <background picture>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")

source "$(dirname "$0")/e2e.sh"
e2e_begin_on_screen "$@"

game_folder
write_title e2e.txt テスト "" 歌 あいう
{
    printf 'var k: Integer;\r\nbegin\r\n  EnableTime := 1000;\r\n  while True do\r\n  begin\r\n'
    for _ in $(seq 1 10000); do printf '    k := k + 1;\r\n'; done
    printf '  end;\r\nend.\r\n'
} >effects/左上.txt
write_settings 300

start_with_windows
double_click_title
rm -f lyrikey.ini score.txt
# 12 ms: xdotool's own delay between keys.
type_on_strip 0.3 12 a
sleep 0.5
kill -TERM "$pid"
# Five seconds at most, for a script that alone would hold the window for a minute.
wait_gone "$pid" 50 || fail "SIGTERM did not end the program while its script ran"
wait "$pid" || fail "the program ended with an error after SIGTERM"
pid=
[ -f lyrikey.ini ] || fail "the settings were not saved"
[ -f score.txt ] || fail "the scores were not saved"
echo "e2e: SIGTERM ended the program during a script run, with its closing save"
