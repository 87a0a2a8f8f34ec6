# Stage timing for the test and CI scripts (sourced, not run).
#
#   stage NAME COMMAND [ARG...]
#
# runs one simple command (a program, not a shell function: bash ignores
# `set -e` inside a function whose status is tested) as the stage NAME and
# prints its wall time.  A block of the script itself is timed by
#
#   stage_begin NAME; ...; stage_end
#
# The times go to the file named by QXC_STAGE_LOG, which the outermost
# script that sources this file creates; when that script ends, successfully
# or not, it prints every stage's time and the total, the stages of the
# scripts it called included.

if [ -z "${QXC_STAGE_LOG:-}" ]; then
  QXC_STAGE_LOG=$(mktemp)
  export QXC_STAGE_LOG
  qxc_stage_start=$(date +%s.%N)
  trap 'qxc_stage_summary; rm -f "$QXC_STAGE_LOG"' EXIT
fi

# Seconds since the given start time, to a tenth.
qxc_stage_seconds() {
  awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'
}

qxc_stage_summary() {
  [ -s "$QXC_STAGE_LOG" ] || [ -n "${qxc_stage_open:-}" ] || return 0
  [ -z "${qxc_stage_open:-}" ] || printf '%s\t%s (unfinished)\n' "$(qxc_stage_seconds "$qxc_stage_open_start")" \
    "$qxc_stage_open" >>"$QXC_STAGE_LOG"
  echo "== stage times (wall, seconds)"
  awk -F'\t' '{ printf "%9s  %s\n", $1, $2 }' "$QXC_STAGE_LOG"
  printf '%9s  %s\n' "$(qxc_stage_seconds "$qxc_stage_start")" "total"
}

stage() {
  local name=$1 start status=0 secs
  shift
  echo "== stage: $name"
  start=$(date +%s.%N)
  "$@" || status=$?
  secs=$(qxc_stage_seconds "$start")
  if [ $status -eq 0 ]; then
    echo "== stage: $name: $secs s"
    printf '%s\t%s\n' "$secs" "$name" >>"$QXC_STAGE_LOG"
  else
    echo "== stage: $name: failed (exit code $status) after $secs s"
    printf '%s\t%s (failed)\n' "$secs" "$name" >>"$QXC_STAGE_LOG"
  fi
  return $status
}

stage_begin() {
  qxc_stage_open=$1
  qxc_stage_open_start=$(date +%s.%N)
  echo "== stage: $1"
}

stage_end() {
  local secs
  secs=$(qxc_stage_seconds "$qxc_stage_open_start")
  echo "== stage: $qxc_stage_open: $secs s"
  printf '%s\t%s\n' "$secs" "$qxc_stage_open" >>"$QXC_STAGE_LOG"
  qxc_stage_open=""
}
