# What the end-to-end scripts share; sourced by each of them after `set -euo pipefail`.
# After e2e_begin there is a scratch folder ($work) removed at the end, and the
# program's process ($pid) is killed at the end if it still runs; the helpers fail
# with the program's output, find windows, wait for the program's end and read the
# settings.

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
