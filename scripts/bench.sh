#!/usr/bin/env bash
# Builds the benchmarks in the Release configuration and runs them; any
# arguments go to the benchmark program (e.g. --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C build-release qxc_bench
exec ./build-release/bench/qxc_bench "$@"
