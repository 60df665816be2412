#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the player's data
# folder ($XDG_DATA_HOME/lyrikey, else ~/.local/share/lyrikey), which the first
# start fills from ./sample. "./run.sh --data DIR" (or LYRIKEY_DATA=DIR) plays in
# another folder. scripts/lyrikey-launcher.sh tells the rest.
# Only the game is built (in build/, the tests off unless ./test.sh turned them
# on there); the build's output goes to build/run-build.log and is shown only
# when the build fails, so that a start with nothing to build is quiet.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

mkdir -p build
log=build/run-build.log
: > "$log"
# Copies the build's output into the log and says once that the game is being
# built as soon as the output shows work to do (a build with nothing to do only
# re-checks the source folders). "announced": said already.
log_build() {
    local line announced=${1:-}
    while IFS= read -r line; do
        printf '%s\n' "$line" >> "$log"
        case $line in
            *"Re-checking globbed directories"* | "ninja: no work to do.") ;;
            *)
                [ -n "$announced" ] || echo "Building the game (the output goes to $log)"
                announced=1
                ;;
        esac
    done
}
build_failed() {
    cat "$log" >&2
    echo "./run.sh: the build failed; its output is above and in $log" >&2
    exit 1
}
# A tree that was never generated (new, or left by a failed configure) is set up
# here; an existing one is left as it is, and the build step below regenerates
# it when the CMake files change.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRIKEY_TESTS=OFF 2>&1 \
        | log_build || build_failed
    configured=announced
fi
cmake --build build --target lyrikey 2>&1 | log_build "${configured:-}" || build_failed

export LYRIKEY_PROGRAM=$PWD/build/app/lyrikey LYRIKEY_SAMPLE=$PWD/sample
exec scripts/lyrikey-launcher.sh "$@"
