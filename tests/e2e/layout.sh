#!/usr/bin/env bash
# Types a title on German and French keyboard layouts with real X key events: the
# keys labelled Z, Y, A, Q, - and , must type what they show. The title is started
# by a double click in the list and typed at once, without giving the strip the
# focus first. Each layout gets a fresh start of the program; the stored score must
# count every character and no miss.
# Usage: layout.sh <lyrikey executable> <background picture>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")

source "$(dirname "$0")/e2e.sh"
e2e_need setxkbmap
e2e_on_screen "$exe" "$back"
e2e_begin

for layout in de fr; do
    setxkbmap "$layout"
    dir="$work/$layout"
    mkdir -p "$dir/words" "$dir/effects"
    cd "$dir"
    cp "$back" back.png
    # ずー、ゆあく: Z U, -, ",", Y U, A, Q U.
    printf '\xef\xbb\xbfTITLE=配列\r\nGENRE1=\r\nGENRE2=\r\nDATA=\r\nBASE_WORDS=\r\n歌\r\nINPUT_WORDS=\r\nずー、ゆあく\r\n' \
        >words/layout.txt
    printf 'begin\r\nend.\r\n' >effects/左上.txt
    printf '[MAIN]\r\nX=0\r\nY=0\r\nWIDTH=800\r\nHEIGHT=170\r\n[TITLE_FORM]\r\nX=0\r\nY=300\r\nWIDTH=450\r\nHEIGHT=400\r\n' \
        >lyrikey.ini

    start_program
    list=$(find_window '^一覧$') || fail "$layout: the title list did not show"
    strip=$(find_window '^LyrikeyForm$') || fail "$layout: the strip did not show"
    sleep 1
    xdotool mousemove --sync --window "$list" 80 58
    xdotool click --repeat 2 --delay 100 1
    sleep 1
    # Starting the title gives the strip the keyboard: no focus change here, and the
    # mouse stays over the list.
    # xdotool presses the key that prints each character on the active layout.
    xdotool key --delay 80 z u minus comma y u a q u
    sleep 0.5
    xdotool mousemove --sync --window "$strip" 778 14
    xdotool click 1
    wait_end "the exit button ($layout)"
    [ -f score.txt ] || fail "$layout: no score.txt"
    grep -aq '^SUCCESS=6' score.txt || fail "$layout: not every character was typed: $(cat score.txt)"
    grep -aq '^MISS=0' score.txt || fail "$layout: misses were counted: $(cat score.txt)"
    echo "e2e: $layout layout typed the title without a miss"
done
