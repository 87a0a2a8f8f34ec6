#!/usr/bin/env bash
# Builds and runs the tests.
#
#   scripts/test.sh                        everything CI runs but the fuzz targets
#   scripts/test.sh --cpu CPU --unit       one deliverable's unit tests
#   scripts/test.sh --cpu CPU --lit        one deliverable's end-to-end suite (and its
#                                          run tests at -O1..-O3 and with the switches)
#   scripts/test.sh --cpu CPU --unit --lit both
#   scripts/test.sh --cpu CPU --difftest [--seeds 1-3000]
#                                          the random-program differential test
#                                          (CI's fixed seeds without --seeds)
#
# Without options: the Release configuration of the three compilers with
# their unit tests and benchmarks, warnings as errors, and every test run on
# it (the unit tests of each deliverable and the end-to-end suites of the
# three binaries), and every compiler source of a unity batch compiled on its
# own (syntax only), and the short run of the random-program differential
# test of each compiler (tests/difftest); then the unit tests once
# more, built with assertions and the compiler at -O1, under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the end-to-end suites
# with the three compilers of that build (scripts/sanitized-e2e.sh).  The
# Release build is the
# one a user makes from the README, with -DQXC_WERROR=ON.
#
# With --cpu (aarch64, i386 or powerpc64), only what the other options name
# is built and run, in the developers' build directory (`build`,
# RelWithDebInfo with warnings as errors, configured when it is missing;
# --build DIR names another).  Each stage's wall time and the total are
# printed at the end; JOBS=N sets the build's parallelism (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
jobs=${JOBS:-$(nproc)}
lit=/usr/lib/llvm-14/build/utils/lit/lit.py

usage() {
  sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

cpu=""
unit=0
e2e=0
difftest=0
seeds=""
build_dir=build
while [ $# -gt 0 ]; do
  case $1 in
    --cpu) [ $# -ge 2 ] || usage; cpu=$2; shift 2 ;;
    --unit) unit=1; shift ;;
    --lit) e2e=1; shift ;;
    --difftest) difftest=1; shift ;;
    --seeds) [ $# -ge 2 ] || usage; seeds=$2; shift 2 ;;
    --build) [ $# -ge 2 ] || usage; build_dir=$2; shift 2 ;;
    *) usage ;;
  esac
done

# The tests leave the source tree as they found it: every file they write
# goes to a build directory or a temporary one.  What git does not track
# (ignored or not) outside the build and findings folders is listed before
# the tests and again after them; a new name fails the run.
source_tree_extras() {
  git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  { git ls-files --others --exclude-standard --directory
    git ls-files --others --ignored --exclude-standard --directory; } |
    grep -Ev '^(build[^/]*|fuzz-findings|difftest-findings)/' | sort -u || true
}
extras_before=$(source_tree_extras)
check_source_tree() {
  local written
  written=$(comm -13 <(printf '%s\n' "$extras_before") <(source_tree_extras) | sed '/^$/d')
  if [ -n "$written" ]; then
    echo "test.sh: the tests wrote into the source tree:" >&2
    sed 's/^/  /' <<<"$written" >&2
    exit 1
  fi
}

if [ -n "$cpu" ] || [ $unit -eq 1 ] || [ $e2e -eq 1 ] || [ $difftest -eq 1 ]; then
  case $cpu in
    aarch64) exe=qxca64 ;;
    i386) exe=qxc386 ;;
    powerpc64) exe=qxcppc64 ;;
    *) echo "test.sh: --cpu needs aarch64, i386 or powerpc64" >&2; usage ;;
  esac
  [ $unit -eq 1 ] || [ $e2e -eq 1 ] || [ $difftest -eq 1 ] ||
    { echo "test.sh: --cpu needs --unit, --lit or --difftest" >&2; usage; }
  [ -z "$seeds" ] || [ $difftest -eq 1 ] || { echo "test.sh: --seeds goes with --difftest" >&2; usage; }
  if [ ! -f "$build_dir/build.ninja" ]; then
    stage "configure $build_dir" cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQXC_WERROR=ON
  fi
  targets=()
  [ $unit -eq 1 ] && targets+=("qxc_unit_tests_$cpu")
  # The run tests of rtl/ need the run-time library beside the compiler.
  [ $e2e -eq 1 ] || [ $difftest -eq 1 ] && targets+=("$exe" "qxc_rtl_$cpu")
  stage "build ${targets[*]}" ninja -C "$build_dir" -j "$jobs" "${targets[@]}"
  # Each test runs in a process of its own, as in CI: a test cannot pass or
  # fail because of what an earlier one left behind.
  if [ $unit -eq 1 ]; then
    stage "unit tests $cpu" ctest --test-dir "$build_dir" -j "$jobs" -R "^$cpu\\." --output-on-failure
  fi
  if [ $e2e -eq 1 ]; then
    stage "end-to-end tests $exe" python3 "$lit" -sv -j "$jobs" "$build_dir/tests/e2e/$cpu"
    # The run tests at each optimisation level and with the optimiser
    # switches (what their programs print must not change with them): the
    # CTest entries e2e.<compiler>.<options>, one after the other, each lit
    # with the build's parallelism.
    stage "end-to-end run tests $exe at each optimisation level" env LIT_OPTS="-j $jobs" \
      ctest --test-dir "$build_dir" -R "^e2e\\.$exe\\." --output-on-failure
  fi
  if [ $difftest -eq 1 ]; then
    if [ -n "$seeds" ]; then seed_option=(--seeds "$seeds"); else seed_option=(--ci); fi
    stage "differential test $exe" python3 tests/difftest/difftest.py --cpu "$cpu" "${seed_option[@]}" \
      --jobs "$jobs" --compiler "$build_dir/$exe" --findings "$build_dir/difftest-findings/$cpu"
  fi
  check_source_tree
  exit 0
fi

stage "configure build-release" cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQXC_WERROR=ON
# Naming qxc_bench makes the build fail when the benchmarks were left out.
stage "build build-release" ninja -C build-release -j "$jobs" all qxc_bench
stage "unit and end-to-end tests (build-release)" ctest --test-dir build-release -j "$jobs" --output-on-failure
# Each compiler source of a unity batch on its own, syntax only: what a file
# forgot to include shows here, not when new files shift the batches.
stage "standalone check (build-release)" ninja -C build-release -j "$jobs" qxc_standalone_check
# Random programs against their C twins: what a compiler change breaks in
# generated code shows here even where no test covers it.
for cpu_exe in aarch64:qxca64 i386:qxc386 powerpc64:qxcppc64; do
  stage "differential test ${cpu_exe#*:} (build-release)" python3 tests/difftest/difftest.py --cpu "${cpu_exe%%:*}" \
    --ci --jobs "$jobs" --compiler "build-release/${cpu_exe#*:}" --findings "build-release/difftest-findings/${cpu_exe%%:*}"
done

# The sanitizer build runs the unit tests only; -O1 keeps that run short, and
# line tables (-g1) are all that the sanitizers' reports need.
stage "configure build-sanitize" cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DQXC_SANITIZE=ON -DQXC_WERROR=ON
stage "build build-sanitize" ninja -C build-sanitize -j "$jobs" \
  qxc_unit_tests_aarch64 qxc_unit_tests_i386 qxc_unit_tests_powerpc64 qxca64 qxc386 qxcppc64
stage "unit tests under the sanitizers (build-sanitize)" \
  env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize -j "$jobs" -L unit --output-on-failure
# The end-to-end suites once more with the sanitized compilers (on the
# library of the Release build), at the default level and at -O2.
stage "end-to-end suites with the sanitized compilers (build-sanitize)" \
  scripts/sanitized-e2e.sh build-sanitize build-release "$jobs"
check_source_tree
