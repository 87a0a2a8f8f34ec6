#!/bin/sh
# Runs a compiler on a copy of a source file in a fresh temporary directory,
# then checks the exit code and that every expected line is in the output.
# usage: compile_in_tempdir.sh <compiler> <source> <exit code> "<options>" <expected line>...
set -u
compiler=$1
source=$2
expected_code=$3
options=$4
shift 4
case $compiler in /*) ;; *) compiler=$(pwd)/$compiler ;; esac

dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
cp "$source" "$dir/" || exit 2
name=$(basename "$source")

# The options are split at blanks on purpose.
# shellcheck disable=SC2086
output=$(cd "$dir" && "$compiler" $options "$name" 2>&1)
code=$?
printf '%s\n' "$output"

status=0
if [ "$code" -ne "$expected_code" ]; then
  echo "exit code $code, expected $expected_code"
  status=1
fi
for line in "$@"; do
  if ! printf '%s\n' "$output" | grep -Fxq -- "$line"; then
    echo "missing line: $line"
    status=1
  fi
done
exit $status
