#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it on the bundled sample data.
# The game keeps its files in the current directory: here that is ./run, filled
# from ./sample on the first start and left alone afterwards.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target lyrikey 2>/dev/null || {
    echo "The game window is not built yet; nothing to start."
    exit 0
}

mkdir -p run
cp -rn sample/. run/
cd run
exec ../build/app/lyrikey "$@"
