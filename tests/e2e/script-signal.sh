#!/usr/bin/env bash
# A termination signal while an effect script runs without end: the first typed key
# starts a script whose loop body is ten thousand statements long, the program is
# sent SIGTERM, and it must end within seconds with its closing save done.
# Usage: script-signal.sh <lyrikey executable> <background picture>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")

source "$(dirname "$0")/e2e.sh"
e2e_on_screen "$exe" "$back"
e2e_begin

cd "$work"
mkdir words effects
cp "$back" back.png
printf '\xef\xbb\xbfTITLE=テスト\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n歌\r\nINPUT_WORDS=\r\nあいう\r\n' \
    >words/e2e.txt
{
    printf 'var k: Integer;\r\nbegin\r\n  EnableTime := 1000;\r\n  while True do\r\n  begin\r\n'
    for _ in $(seq 1 10000); do printf '    k := k + 1;\r\n'; done
    printf '  end;\r\nend.\r\n'
} >effects/左上.txt
printf '[MAIN]\r\nX=0\r\nY=0\r\nWIDTH=800\r\nHEIGHT=170\r\n[TITLE_FORM]\r\nX=0\r\nY=300\r\nWIDTH=450\r\nHEIGHT=400\r\n' \
    >lyrikey.ini

start_program
list=$(find_window '^一覧$') || fail "the title list did not show"
strip=$(find_window '^LyrikeyForm$') || fail "the strip did not show"
sleep 1
xdotool mousemove --sync --window "$list" 80 58
xdotool click --repeat 2 --delay 100 1
sleep 1
rm -f lyrikey.ini score.txt
xdotool windowfocus --sync "$strip"
sleep 0.3
xdotool key a
sleep 0.5
kill -TERM "$pid"
# Five seconds at most, for a script that alone would hold the window for a minute.
wait_gone "$pid" 50 || fail "SIGTERM did not end the program while its script ran"
wait "$pid" || fail "the program ended with an error after SIGTERM"
pid=
[ -f lyrikey.ini ] || fail "the settings were not saved"
[ -f score.txt ] || fail "the scores were not saved"
echo "e2e: SIGTERM ended the program during a script run, with its closing save"
