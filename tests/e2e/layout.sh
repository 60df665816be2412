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
e2e_begin_on_screen "$@"

for layout in de fr; do
    setxkbmap "$layout"
    mkdir "$work/$layout"
    cd "$work/$layout"
    game_folder
    # ずー、ゆあく: Z U, -, ",", Y U, A, Q U.
    write_title layout.txt 配列 "" 歌 ずー、ゆあく
    write_effect
    write_settings 300

    start_with_windows "$layout: "
    double_click_title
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
