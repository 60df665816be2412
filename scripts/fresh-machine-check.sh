#!/usr/bin/env bash
# Follows the README's set-up on a freshly installed minimal Debian 12: makes a
# new system in a chroot (debootstrap, nothing in it but the base packages),
# copies a clean clone of this repository's current commit into it, and there
# runs ./run.sh first, alone, then ./test.sh.
#   ./run.sh   must install what the game needs, build it and start it: with no
#              display in the chroot the launcher starts the game on a virtual
#              screen; the check waits for the game's window to appear on that
#              screen, ends the game as a terminal's Ctrl+C would, and wants a
#              second ./run.sh to build nothing and print nothing of the build.
#   ./test.sh  must then pass.
# A machine where the commands ran before has packages a new one lacks, so only
# a new system shows what the README's two commands really need.
#
# Usage, as root:  scripts/fresh-machine-check.sh [FOLDER]
#   FOLDER     where the new system is made (default build-fresh/root); it is
#              made anew on each run.
#   DEBIAN_MIRROR  the Debian mirror (default http://deb.debian.org/debian)
# Only committed work is checked: the clone is of HEAD.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
root=$(realpath -m "${1:-build-fresh/root}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
wait_window=${FRESH_WINDOW_SECONDS:-120}

if [ "$(id -u)" -ne 0 ]; then
    echo "fresh-machine-check: run it as root (it makes a chroot)" >&2
    exit 1
fi
source scripts/packages.sh
scripts/ensure-deps.sh "${FRESH_CHECK_PACKAGES[@]}"

started=$(date +%s)
phase_started=$started
phase() {
    local now
    now=$(date +%s)
    echo "== [$(( now - started )) s] $*"
    phase_started=$now
}
phase_took() {
    echo "== took $(( $(date +%s) - phase_started )) s"
}

mounted=()
unmount_all() {
    local i
    for (( i=${#mounted[@]}-1; i>=0; i-- )); do
        umount -l "${mounted[i]}" 2>/dev/null || true
    done
    mounted=()
}
game=
end_game() {
    if [ -n "$game" ] && kill -0 "$game" 2>/dev/null; then
        kill -TERM "$game" 2>/dev/null || true
        wait "$game" 2>/dev/null || true
    fi
    game=
}
trap 'end_game; unmount_all' EXIT

# Nothing of an earlier run may leak into this one.
if [ -e "$root" ]; then
    if grep -q " $root/" /proc/mounts; then
        echo "fresh-machine-check: $root has mounts left; unmount them first" >&2
        exit 1
    fi
    rm -rf --one-file-system "$root"
fi
mkdir -p "$(dirname "$root")"

phase "Making a minimal Debian 12 in $root (mirror $mirror)"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 || {
    tail -40 "$root.debootstrap.log" >&2
    exit 1
}
# The sources of a newly installed system: the release, its updates, security.
cat > "$root/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
SOURCES
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "$(chroot "$root" dpkg-query -W -f='.\n' | wc -l) packages installed"
phase_took

mount -t proc proc "$root/proc"
mounted+=("$root/proc")
mount -t sysfs sys "$root/sys"
mounted+=("$root/sys")
for fs in dev dev/pts dev/shm; do
    [ "$fs" = dev ] || mountpoint -q "/$fs" || continue
    mount --bind "/$fs" "$root/$fs"
    mounted+=("$root/$fs")
done
# A new /tmp, as after a boot.
mount -t tmpfs tmpfs "$root/tmp"
mounted+=("$root/tmp")

phase "Cloning $(git rev-parse --short HEAD) into /root/lyrikey"
git clone --quiet --no-hardlinks "$repo" "$root/root/lyrikey"

# A login shell's environment on the new system, nothing of this one's.
in_chroot() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "cd /root/lyrikey && $1"
}

# ./run.sh in the background, its output to the terminal and to $run_log; the
# shell in between execs it, so that a signal to $game reaches the launcher.
run_log=$root/root/run-sh.log
start_game() {
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "cd /root/lyrikey && exec ./run.sh" > >(tee "$run_log") 2>&1 &
    game=$!
}

phase "./run.sh (first, alone)"
start_game
program=$root/root/lyrikey/build/app/lyrikey
# The launcher execs the program under xvfb-run; find that process by its file.
game_pid() {
    local exe pid
    for exe in /proc/[0-9]*/exe; do
        [ "$(readlink "$exe" 2>/dev/null)" = "$program" ] || continue
        pid=${exe#/proc/}
        echo "${pid%/exe}"
        return 0
    done
    return 1
}
window=
while kill -0 "$game" 2>/dev/null; do
    if pid=$(game_pid); then
        display=$(tr '\0' '\n' < "/proc/$pid/environ" | sed -n 's/^DISPLAY=//p')
        xauth=$(tr '\0' '\n' < "/proc/$pid/environ" | sed -n 's/^XAUTHORITY=//p')
        waited=0
        while [ $waited -lt "$wait_window" ] && kill -0 "$pid" 2>/dev/null; do
            window=$(in_chroot "DISPLAY=$display XAUTHORITY=$xauth xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1" || true)
            [ -n "$window" ] && break
            sleep 1
            waited=$((waited + 1))
        done
        break
    fi
    sleep 2
done
if [ -z "$window" ]; then
    echo "fresh-machine-check: FAILED: ./run.sh did not bring up the game's window" >&2
    exit 1
fi
name=$(in_chroot "DISPLAY=$display XAUTHORITY=$xauth xdotool getwindowname $window" || true)
echo "The game is up on the virtual screen $display: window $window \"$name\" (process $pid)"
grep -q 'starting the game on a virtual screen' "$run_log" || {
    echo "fresh-machine-check: FAILED: the launcher did not say it used a virtual screen" >&2
    exit 1
}
sleep 5
kill -0 "$pid" 2>/dev/null || {
    echo "fresh-machine-check: FAILED: the game ended by itself" >&2
    exit 1
}
# As the end of a session: the launcher hands the signal to the game, which
# saves and ends. (An interrupt cannot be sent here: a script's background job
# ignores it.)
kill -TERM "$game"
status=0
wait "$game" || status=$?
game=
echo "./run.sh ended with status $status after the interrupt"
saved=$root/root/.local/share/lyrikey/lyrikey.ini
if [ ! -s "$saved" ]; then
    echo "fresh-machine-check: FAILED: the game did not save its settings ($saved)" >&2
    exit 1
fi
echo "The game saved its settings on ending: $(wc -c < "$saved") bytes in ~/.local/share/lyrikey/lyrikey.ini"
phase_took

phase "./run.sh again: nothing to build, no build output"
start_game
waited=0
until game_pid > /dev/null || [ $waited -ge 60 ] || ! kill -0 "$game" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
done
sleep 3
end_game
# The launcher's and the program's own lines may be there, nothing of the build.
if grep -Eq 'Building the game|ninja|^-- |^\[[0-9]+/[0-9]+\]' "$run_log"; then
    echo "fresh-machine-check: FAILED: the second ./run.sh showed the build's output" >&2
    exit 1
fi
phase_took

phase "./test.sh"
in_chroot ./test.sh 2>&1 | tee "$root/root/test-sh.log" || {
    echo "fresh-machine-check: FAILED: ./test.sh failed (log: $root/root/test-sh.log)" >&2
    exit 1
}
phase_took

phase "Passed: ./run.sh then ./test.sh on a fresh Debian 12"
