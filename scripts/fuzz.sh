#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each one.
#
#   scripts/fuzz.sh [MINUTES] [TARGET...]   each target for MINUTES (default 5)
#   scripts/fuzz.sh --ci [TARGET...]        each target over its seeds, then 30 s
#
# Targets: scanner ifexpr optionfile msgfile qxufile pcpfile elfobject coffobject arfile ldscript
# compile (default: all).  The whole-compilation target (compile) is seeded
# with the project's test programs too: the .pas and .pp files of tests/e2e.
# A long run keeps the inputs that reach new code in build-fuzz/corpus/<target>/
# (seeded from tests/fuzz/corpus/<target>/) and what fails in
# fuzz-findings/<target>/: crashes, inputs that take more than a second
# (timeout-*) and inputs that need more memory than the bound (oom-*).  A
# finding is fixed in the compiler with a regression test; an input worth
# keeping as a seed is copied into tests/fuzz/corpus/<target>/.
# WORKERS=N runs N processes per target in a long run (default 1); the CI run
# uses one per target and runs the targets side by side.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stages.sh
# Paths given to the targets are absolute: a target may change its current
# directory.
root=$PWD

all_targets=(scanner ifexpr optionfile msgfile qxufile pcpfile elfobject coffobject arfile ldscript compile)
ci=0
minutes=5
if [ "${1:-}" = "--ci" ]; then
  ci=1
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  minutes=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")

cxx=${CXX_FUZZ:-clang++-14}
# Line tables are all the debug information the sanitizers' reports need.
stage "configure build-fuzz" cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" -DCMAKE_CXX_COMPILER="$cxx" \
  -DQXC_FUZZ=ON -DQXC_WERROR=ON
stage "build build-fuzz" ninja -C build-fuzz -j "${JOBS:-$(nproc)}" $(printf 'qxc_fuzz_%s ' "${targets[@]}")

# A second per input is the time bound, 2 GB of resident memory (the
# sanitizers' own share included) and 512 MB in one allocation the memory
# bound.  Standard output (messages, help pages) is closed; the reports go to
# standard error.
limits=(-timeout=1 -rss_limit_mb=2048 -malloc_limit_mb=512 -close_fd_mask=1)

# One target: its seeds, then its run; the status is 1 when either fails.
run_target() {
  local t=$1 status=0
  local exe=$root/build-fuzz/tests/fuzz/qxc_fuzz_$t seeds findings work corpus workers programs_dir
  local -a dict programs parallel
  exe=$root/build-fuzz/tests/fuzz/qxc_fuzz_$t
  seeds=$root/tests/fuzz/corpus/$t
  findings=$root/fuzz-findings/$t
  mkdir -p "$findings"
  # The words of the target's input language, where it has one.
  dict=()
  [ -f "$root/tests/fuzz/$t.dict" ] && dict=(-dict="$root/tests/fuzz/$t.dict")
  # A whole compilation reads the scanner's language.
  [ "$t" = compile ] && dict=(-dict="$root/tests/fuzz/scanner.dict")
  # The test programs as further seeds of a whole compilation, in a
  # directory of their own that the run does not write.
  programs=()
  if [ "$t" = compile ]; then
    programs_dir=$(mktemp -d)
    # The target compiles against the in-memory system unit: what a program
    # written for the run-time library calls beyond that unit ends in
    # messages.
    find "$root/tests/e2e" \( -name '*.pas' -o -name '*.pp' \) -size -16k -print0 |
      while IFS= read -r -d '' f; do
        cp "$f" "$programs_dir/$(echo "$f" | md5sum | cut -c1-16).pas"
      done
    programs=("$programs_dir")
  fi
  if [ $ci -eq 1 ]; then
    # New inputs go to a scratch corpus; the seeds in the tree stay as they are.
    work=$(mktemp -d)
    echo "== $t: seeds, then 30 s"
    # The seeds alone first: a target that checks its seeds still reach its
    # readers (QXC_FUZZ_SEED_CHECK) fails here when they do not.
    if ! QXC_FUZZ_SEED_CHECK=1 "$exe" "${limits[@]}" -runs=0 -artifact_prefix="$findings/" "$seeds" "${programs[@]}" \
         </dev/null 2>"$findings/seeds.txt"; then
      tail -n 20 "$findings/seeds.txt" >&2
      echo "fuzz target $t: its seeds fail or no longer reach its readers" >&2
      status=1
    fi
    if ! stage "fuzz $t" "$exe" "${limits[@]}" "${dict[@]}" -max_total_time=30 -artifact_prefix="$findings/" \
         "$work" "$seeds" "${programs[@]}" </dev/null 2>"$findings/log.txt"; then
      tail -n 60 "$findings/log.txt" >&2
      echo "fuzz target $t failed; the input is in $findings/" >&2
      status=1
    else
      tail -n 1 "$findings/log.txt"
    fi
    rm -rf "$work"
  else
    corpus=$root/build-fuzz/corpus/$t
    mkdir -p "$corpus"
    echo "== $t: $minutes min"
    workers=${WORKERS:-1}
    parallel=()
    [ "$workers" -gt 1 ] && parallel=(-fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
    if ! stage "fuzz $t" "$exe" "${limits[@]}" "${dict[@]}" "${parallel[@]}" -max_total_time=$((minutes * 60)) \
         -artifact_prefix="$findings/" "$corpus" "$seeds" "${programs[@]}" </dev/null 2>"$findings/log.txt"; then
      status=1
    fi
    tail -n 3 "$findings/log.txt"
    ls "$findings" | grep -E '^(crash|timeout|oom|leak|slow-unit)-' | sed "s|^|  found: $findings/|" || true
  fi
  [ ${#programs[@]} -eq 0 ] || rm -rf "${programs[@]}"
  return $status
}

status=0
if [ $ci -eq 1 ]; then
  # The short runs are independent: all targets run at once, each into a log
  # of its own, printed in the targets' order when all have ended.
  logs=$(mktemp -d)
  pids=()
  for t in "${targets[@]}"; do
    run_target "$t" >"$logs/$t" 2>&1 &
    pids+=($!)
  done
  for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
    cat "$logs/${targets[$i]}"
  done
  rm -rf "$logs"
else
  for t in "${targets[@]}"; do
    run_target "$t" || status=1
  done
fi
exit $status
