#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# Every libFuzzer target for a short while; ./fuzz.sh 600 runs each for ten minutes.
./fuzz.sh 20

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRIKEY_TESTS=ON
cmake --build build
# Last, so that the test summary closes the output.
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
