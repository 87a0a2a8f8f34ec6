#!/usr/bin/env bash
# Builds the three compilers with their tests and benchmarks, warnings as
# errors, and runs every test; then builds and runs the unit tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer; last builds the
# plain Release configuration a user builds from the README.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQXC_WERROR=ON
# Naming qxc_bench makes the build fail when the benchmarks were left out.
ninja -C build -j "$jobs" all qxc_bench
ctest --test-dir build -j "$jobs" --output-on-failure

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQXC_SANITIZE=ON -DQXC_WERROR=ON
ninja -C build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize -j "$jobs" -L unit --output-on-failure

# Built only: the tests have run above.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
ninja -C build-release -j "$jobs"
