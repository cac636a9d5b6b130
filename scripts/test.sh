#!/usr/bin/env bash
# Installs what is missing for the tests and benchmarks, builds tavlin with its tests and runs
# every test.
# --sanitize builds into build-sanitize with AddressSanitizer and UndefinedBehaviorSanitizer.
# A compiler warning fails the build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$here/build-test
# Line tables are enough for the tests' stack traces and compile in about half the time of full
# debug information; -O1 keeps the sanitizer build quick to compile and still fast to run.
options=(-DTAVLIN_WERROR=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [[ ${1:-} == --sanitize ]]; then
  folder=$here/build-sanitize
  options=(-DTAVLIN_WERROR=ON -DTAVLIN_SANITIZE=ON -DTAVLIN_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
"$here/scripts/deps.sh" test
"$here/scripts/build.sh" "$folder" "${options[@]}"
cd "$folder"
ctest --output-on-failure --no-tests=error -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
