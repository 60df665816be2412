#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for the given number of seconds (default 30).
# A crash or a sanitizer report stops the script with the failing input saved
# in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-30}
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLYRIKEY_FUZZ=ON -DLYRIKEY_TESTS=OFF > /dev/null
names=()
for source in fuzz/*Fuzz.cpp; do
    name=$(basename "$source" Fuzz.cpp)
    names+=("${name,,}")
done
cmake --build build-fuzz --target "${names[@]/#/fuzz_}"

mkdir -p build-fuzz/artifacts
for name in "${names[@]}"; do
    echo "== fuzz_$name for ${seconds}s"
    mkdir -p "build-fuzz/corpus/$name"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    log="build-fuzz/artifacts/$name.log"
    if ! build-fuzz/fuzz/fuzz_$name -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" \
        "build-fuzz/corpus/$name" "${seeds[@]}" > "$log" 2>&1; then
        tail -60 "$log"
        echo "fuzz_$name failed; the input is in build-fuzz/artifacts/"
        exit 1
    fi
    grep -E '^stat::number_of_executed_units' "$log" || true
done
