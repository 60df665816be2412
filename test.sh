#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit and
# end-to-end tests (CTest) first, then every libFuzzer target for a short while
# (./fuzz.sh 600 runs each for ten minutes). Both run; the summary at the end
# gives each one's result, and the script fails when either failed.
# The tests are built in build/, the tree ./run.sh builds the game in, with the
# tests turned on there.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/ensure-deps.sh "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLYRIKEY_TESTS=ON
cmake --build build

mkdir -p build/Testing
ctest_log=build/Testing/test-sh.log
ctest_status=0
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2 2>&1 \
    | tee "$ctest_log" || ctest_status=$?

fuzz_log=build/Testing/fuzz-sh.log
fuzz_status=0
./fuzz.sh 20 2>&1 | tee "$fuzz_log" || fuzz_status=$?

echo
echo "== Summary"
tests_line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$ctest_log" | tail -1 || true)
if [ "$ctest_status" -eq 0 ]; then
    echo "Tests:   passed (${tests_line:-see above})"
else
    echo "Tests:   FAILED (${tests_line:-ctest ended with status $ctest_status})"
    sed -n '/^The following tests FAILED:/,$p' "$ctest_log"
fi
if [ "$fuzz_status" -eq 0 ]; then
    echo "Fuzzing: passed (every target for 20 s, no crash and no sanitizer report)"
else
    echo "Fuzzing: FAILED ($(grep -E '^fuzz_[a-z]+ failed' "$fuzz_log" | tail -1 || echo "./fuzz.sh 20 ended with status $fuzz_status"))"
fi
[ "$ctest_status" -eq 0 ] && [ "$fuzz_status" -eq 0 ]
