#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in the player's data
# folder ($XDG_DATA_HOME/lyrikey, else ~/.local/share/lyrikey), which the first
# start fills from ./sample. "./run.sh --data DIR" (or LYRIKEY_DATA=DIR) plays in
# another folder. scripts/lyrikey-launcher.sh tells the rest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target lyrikey

export LYRIKEY_PROGRAM=$PWD/build/app/lyrikey LYRIKEY_SAMPLE=$PWD/sample
exec scripts/lyrikey-launcher.sh "$@"
