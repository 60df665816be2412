#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks and runs them.
# Extra arguments go to every benchmark program (e.g. --benchmark_filter=Typing).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLYRIKEY_TESTS=OFF -DLYRIKEY_BENCH=ON
cmake --build build-bench
export QT_QPA_PLATFORM=offscreen
for b in build-bench/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    (cd build-bench && "../$b" "$@")
done
# The game at rest, as a process of its own on a virtual screen.
echo "== idle"
bench/idle.sh build-bench/app/lyrikey
