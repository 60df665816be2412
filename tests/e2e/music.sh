#!/usr/bin/env bash
# Plays a bundled song inside the game on a virtual X screen, into the null output
# of a sound server of its own: the music button starts the song (the server gets
# a stream from the program), pressing it again stops it, and a file that cannot
# be decoded is told once and plays nothing. Skipped (status 77) where no sound
# server can be started.
# Usage: music.sh <lyrikey executable> <background picture> <song>
set -euo pipefail

exe=$(realpath "$1")
back=$(realpath "$2")
song=$(realpath "$3")

source "$(dirname "$0")/e2e.sh"
e2e_begin_on_screen "$@"

start_sound_server

game_folder music
cp "$song" music/song.ogg
head -c 4096 /dev/urandom >music/broken.ogg
title() {
    write_title e2e.txt テスト "$1" 歌 あいう
}
write_effect
write_settings 300

# The streams that the sound server plays for the program: a stopped player may
# keep its stream, held (corked).
streams() {
    pactl list sink-inputs | awk -v pid="\"$pid\"" '
        /^Sink Input #/ { if (mine && !corked) n++; mine = 0; corked = 0 }
        /Corked: yes/ { corked = 1 }
        $1 == "application.process.id" && $3 == pid { mine = 1 }
        END { if (mine && !corked) n++; print n + 0 }'
}
# Waits up to 10 s for the program's stream count to be $1.
wait_streams() {
    local _
    for _ in $(seq 1 100); do
        [ "$(streams)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Starts the program and the title, and presses the music button: the first of
# the left tool bar, behind the 3-pixel edge.
start_and_press() {
    start_with_windows
    double_click_title
    press_music
}
press_music() {
    # Not --sync: a second press finds the pointer there already.
    xdotool mousemove --window "$strip" $((3 + 17)) 15 sleep 0.2 click 1
}
close_program() {
    xdotool mousemove --sync --window "$strip" $((800 - 3 - 183 + 148 + 17)) 15
    xdotool click 1
    wait_end "the exit button"
}

title music/song.ogg
start_and_press
wait_streams 1 || fail "the song did not reach the sound server: $(pactl list sink-inputs short)"
pactl list sinks short | grep -q 'e2e_null.*RUNNING' || fail "the null output does not play"
echo "e2e: the music button played the song into the null output"
press_music
wait_streams 0 || fail "the music button did not stop the song"
echo "e2e: pressed again, it stopped the song"
close_program
grep -q 'ゲームの中' "$work/log" && fail "a playable song was reported as unplayable"

title music/broken.ogg
start_and_press
sleep 2
[ "$(grep -c 'broken.ogg」をゲームの中で再生できません' "$work/log")" = 1 ] ||
    fail "the broken file was not told once"
[ "$(streams)" = 0 ] || fail "the broken file left a stream on the sound server"
echo "e2e: a file that cannot be decoded was told once: $(grep 'ゲームの中' "$work/log")"
close_program
