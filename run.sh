#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the bundled sample data.
# The game keeps its files in the current directory: here that is ./run, filled
# from ./sample on the first start and left alone afterwards (delete ./run to start
# over). Without a display (no DISPLAY or WAYLAND_DISPLAY) the game starts on a
# virtual screen (Xvfb), where nobody can see it; Ctrl+C then ends it, and it still
# saves its scores, titles and settings.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target lyrikey

mkdir -p run
cp -rn sample/. run/
cd run
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
    echo "run.sh: starting the game on a virtual screen (Xvfb) that nobody can see;" >&2
    echo "run.sh: start ./run.sh from a desktop session to play. Ctrl+C ends it." >&2
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" ../build/app/lyrikey "$@"
fi
exec ../build/app/lyrikey "$@"
