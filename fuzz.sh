#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for the given number of seconds (default 30).
# A crash or a sanitizer report stops the script with the failing input saved
# in build-fuzz/artifacts/.
# Seeds: fuzz/corpus/<name>/; the script target also starts from the bundled
# effects (sample/effects) and uses the language's dictionary (fuzz/script.dict).
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-30}
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# AddressSanitizer keeps the call stack of every allocation in a store that
# never shrinks; over minutes of fuzzing it outgrows the memory limit by itself.
# The stacks are not needed to report a fault, so none are kept. Options the
# caller set come after and win.
export ASAN_OPTIONS="malloc_context_size=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DLYRIKEY_FUZZ=ON -DLYRIKEY_TESTS=OFF > /dev/null
names=()
for source in fuzz/*Fuzz.cpp; do
    name=$(basename "$source" Fuzz.cpp)
    names+=("${name,,}")
done
cmake --build build-fuzz --target "${names[@]/#/fuzz_}"

# The bundled effects as the script target reads them: without the byte-order
# mark and with plain line ends.
effects=build-fuzz/seeds/script
rm -rf "$effects"
mkdir -p "$effects"
for file in sample/effects/*.txt; do
    sed '1s/^\xEF\xBB\xBF//; s/\r$//' "$file" > "$effects/$(basename "$file")"
done

mkdir -p build-fuzz/artifacts
for name in "${names[@]}"; do
    echo "== fuzz_$name for ${seconds}s"
    mkdir -p "build-fuzz/corpus/$name"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
    [ -d "build-fuzz/seeds/$name" ] && seeds+=("build-fuzz/seeds/$name")
    options=()
    [ -f "fuzz/$name.dict" ] && options+=("-dict=fuzz/$name.dict")
    log="build-fuzz/artifacts/$name.log"
    if ! build-fuzz/fuzz/fuzz_$name -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" "${options[@]}" \
        "build-fuzz/corpus/$name" "${seeds[@]}" > "$log" 2>&1; then
        tail -60 "$log"
        echo "fuzz_$name failed; the input is in build-fuzz/artifacts/"
        exit 1
    fi
    grep -E '^stat::number_of_executed_units' "$log" || true
done
