# What the end-to-end scripts share; sourced by each of them after `set -euo pipefail`.
# After e2e_begin there is a scratch folder ($work) removed at the end, and the
# program's process ($pid) is killed at the end if it still runs; the helpers fail
# with the program's output, write a game folder, start the program and a title,
# type on the strip, find windows, wait for the program's end, read the settings
# and the key log of a history row, press the strip's buttons, start openbox and
# compare the stacking.

# Fails unless every named tool is installed.
e2e_need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "e2e: $tool is missing (scripts/packages.sh lists it; ./test.sh installs it)" >&2
            exit 1
        fi
    done
}

# Runs the calling script again, with the same arguments, on a virtual X screen of
# its own, unless it already runs on one. Needs xvfb-run, xauth and xdotool.
e2e_on_screen() {
    if [ -z "${LYRIKEY_E2E_DISPLAY:-}" ]; then
        e2e_need xvfb-run xauth xdotool
        export LYRIKEY_E2E_DISPLAY=1
        exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
    fi
}

pid=
# Further cleaning a script needs, run before the scratch folder goes.
e2e_more_cleanup=:
e2e_cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    $e2e_more_cleanup
    rm -rf "$work"
}

# Makes the scratch folder, removed with everything else at the end.
e2e_begin() {
    work=$(mktemp -d)
    trap e2e_cleanup EXIT
}

# The opening of a script that drives the program: runs it on a screen of its own
# (e2e_on_screen, given the script's arguments), makes the scratch folder and goes
# into it.
e2e_begin_on_screen() {
    e2e_on_screen "$@"
    e2e_begin
    cd "$work" || exit 1
}

fail() {
    echo "e2e: $*" >&2
    echo "--- program output:" >&2
    cat "$work/log" >&2 || true
    exit 1
}

# Starts the program in the current folder, its output kept for fail().
start_program() {
    "$exe" >"$work/log" 2>&1 &
    pid=$!
}

# The first visible window whose name matches the pattern, waiting up to 30 s.
find_window() {
    timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# A game in the current folder: the folders words, effects and those named, and the
# background picture ($back).
# shellcheck disable=SC2120
game_folder() {
    mkdir words effects "$@"
    cp "$back" back.png
}

# Writes words/$1, a title named $2 with the song $3 (empty for none); the further
# arguments are its lines, each a lyric and its reading.
write_title() {
    local file=$1 title=$2 song=$3 lyrics='' readings=''
    shift 3
    while [ $# -gt 0 ]; do
        lyrics+=$1$'\r\n'
        readings+=$2$'\r\n'
        shift 2
    done
    printf '\xef\xbb\xbfTITLE=%s\r\nGENRE1=\r\nGENRE2=\r\nDATA=%s\r\nBASE_WORDS=\r\n%sINPUT_WORDS=\r\n%s' \
        "$title" "$song" "$lyrics" "$readings" >"words/$file"
}

# Writes the effect script of the top-left corner, with the arguments as the lines
# between its begin and end.
# shellcheck disable=SC2120
write_effect() {
    {
        printf 'begin\r\n'
        [ $# -eq 0 ] || printf '%s\r\n' "$@"
        printf 'end.\r\n'
    } >effects/左上.txt
}

# Writes lyrikey.ini: the strip across the top, 800 by 170, and below it the title
# list at (0, $1), 450 by 400. With "score" as $2 the score window is at (500, 300),
# 280 by 380, beside the list.
write_settings() {
    printf '[MAIN]\r\nX=0\r\nY=0\r\nWIDTH=800\r\nHEIGHT=170\r\n[TITLE_FORM]\r\nX=0\r\nY=%s\r\nWIDTH=450\r\nHEIGHT=400\r\n' \
        "$1" >lyrikey.ini
    if [ "${2:-}" = score ]; then
        printf '[SCORE_FORM]\r\nX=500\r\nY=300\r\nWIDTH=280\r\nHEIGHT=380\r\n' >>lyrikey.ini
    fi
}

# Starts the program, finds its title list ($list) and its strip ($strip), and
# gives them a second to settle. $1 and $2 go before and after the messages of a
# failure, to tell a script's starts apart.
# shellcheck disable=SC2120
start_with_windows() {
    start_program
    list=$(find_window '^一覧$') || fail "${1:-}the title list did not show${2:-}"
    strip=$(find_window '^LyrikeyForm$') || fail "${1:-}the strip did not show${2:-}"
    sleep 1
}

# Starts the first title of the list ($list) with a double click on its row (below
# the list's tool bar and column headers), then waits $1 seconds (1 unless given).
# shellcheck disable=SC2120
double_click_title() {
    xdotool mousemove --sync --window "$list" 80 58
    xdotool click --repeat 2 --delay 100 1
    sleep "${1:-1}"
}

# Gives the strip ($strip) the keyboard, waits $1 seconds and presses the further
# arguments' keys, $2 milliseconds apart.
type_on_strip() {
    local wait=$1 delay=$2
    shift 2
    xdotool windowfocus --sync "$strip"
    sleep "$wait"
    xdotool key --delay "$delay" "$@"
}

# Waits up to $2 tenths of a second (default 100) for process $1 to end; fails if it
# does not.
wait_gone() {
    local _
    for _ in $(seq 1 "${2:-100}"); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$1" 2>/dev/null
}

# Waits for the program to end after what $1 names; it must end with status 0.
wait_end() {
    wait_gone "$pid" || fail "the program did not end after $1"
    wait "$pid" || fail "the program ended with an error after $1"
    pid=
}

# The value of KEY ($2) in SECTION ($1) of lyrikey.ini.
ini_value() {
    tr -d '\r' <lyrikey.ini | awk -v s="[$1]" -v k="$2" -F= \
        '$0 == s { on = 1; next } /^\[/ { on = 0 } on && $1 == k { print substr($0, length(k) + 2); exit }'
}

# The key log that the history row on standard input names in its last column.
row_key_log() {
    echo "keylogs/$(sed 's/.*,//; s/\r$//')"
}

# The strip's tool bars, from its geometry: a 3-pixel edge, the tool bar row 25
# high, and on the right a bar 183 wide of 35-pixel buttons: title list, score,
# layout, a gap of 8, About, exit.
strip_button() {
    local width
    width=$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p')
    local left=$((width - 3 - 183))
    case "$2" in
    list) echo $((left + 17)) 15 ;;
    score) echo $((left + 35 + 17)) 15 ;;
    layout) echo $((left + 70 + 17)) 15 ;;
    about) echo $((left + 113 + 17)) 15 ;;
    exit) echo $((left + 148 + 17)) 15 ;;
    esac
}

click_strip() {
    # shellcheck disable=SC2046
    xdotool mousemove --sync --window "$1" $(strip_button "$1" "$2")
    xdotool click 1
    sleep 0.5
}

# Closes the program with the strip's exit button and waits for its end; $1 names
# the moment for a failure (the exit button unless given).
# shellcheck disable=SC2120
exit_program() {
    click_strip "$strip" exit
    wait_end "${1:-the exit button}"
}

# Starts openbox on the screen and waits until it runs; it is stopped at the end.
e2e_wm=
e2e_stop_wm() {
    if [ -n "$e2e_wm" ]; then
        kill "$e2e_wm" 2>/dev/null || true
    fi
}
e2e_start_openbox() {
    e2e_need openbox
    HOME="$work" openbox --sm-disable >"$work/wm.log" 2>&1 &
    e2e_wm=$!
    e2e_more_cleanup=e2e_stop_wm
    # The window manager is up once it publishes its desktops.
    local _
    for _ in $(seq 1 100); do
        xdotool get_num_desktops >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "openbox did not start: $(cat "$work/wm.log")"
}

# True when window $1 is in front of window $2: later in the window manager's
# stacking list, which goes from the bottom up.
stacked_above() {
    local stacking
    stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*#//' | tr ',' '\n' |
        while read -r id; do printf '%d\n' "$id"; done)
    local above below
    above=$(grep -nx "$1" <<<"$stacking" | cut -d: -f1)
    below=$(grep -nx "$2" <<<"$stacking" | cut -d: -f1)
    [ -n "$above" ] && [ -n "$below" ] && [ "$above" -gt "$below" ]
}

# Ends the script as skipped (status 77, which CTest counts as skipped).
skip() {
    echo "e2e: skipped: $*"
    exit 77
}

# Starts a sound server of the script's own with a null output and its socket in
# the scratch folder (nothing from the machine's own sound set-up), and points
# the program at it; stopped with everything else at the end. Skips the script
# where no sound server can be started.
start_sound_server() {
    command -v pulseaudio >/dev/null && command -v pactl >/dev/null ||
        skip "no sound server here (pulseaudio and pactl; scripts/packages.sh lists them)"
    mkdir -m 700 "$work/pulse"
    export XDG_RUNTIME_DIR=$work/pulse
    export PULSE_SERVER=unix:$work/pulse/native
    HOME=$work/pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disable-shm=yes -L "module-null-sink sink_name=e2e_null" \
        -L "module-native-protocol-unix socket=$work/pulse/native auth-anonymous=1" \
        >"$work/pulse.log" 2>&1 &
    pulse_pid=$!
    e2e_more_cleanup=stop_sound_server
    for _ in $(seq 1 50); do
        pactl info >/dev/null 2>&1 && break
        kill -0 "$pulse_pid" 2>/dev/null || break
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || skip "the sound server did not start: $(tail -n 3 "$work/pulse.log")"
}
stop_sound_server() {
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
}
