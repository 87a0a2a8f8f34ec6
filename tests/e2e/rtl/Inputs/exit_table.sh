#!/bin/sh
# Runs a program once per line "// TABLE: case status stderr-start" of a
# test source and checks each run: the exit status, the first line of
# standard error ("-" for none at all; RUNERROR for "Runtime error STATUS
# at $" and DIGITS hexadecimal digits), "case CASE" on standard output and
# no line "after" there.
#   exit_table.sh "RUNNER PROGRAM" DIGITS SOURCE
set -u
run=$1
digits=$2
source=$3
failed=0
cases=0
sed -n 's|^// TABLE: ||p' "$source" > table.txt
while read -r name status start; do
  cases=$((cases + 1))
  $run "$name" > "$name.out" 2> "$name.err" < /dev/null
  got=$?
  if [ "$got" -ne "$status" ]; then
    echo "$name: status $got, expected $status"; failed=1
  fi
  if ! grep -qx "case $name" "$name.out" || grep -q '^after' "$name.out"; then
    echo "$name: standard output:"; cat "$name.out"; failed=1
  fi
  first=$(head -n 1 "$name.err")
  case $start in
    -)
      if [ -s "$name.err" ]; then echo "$name: standard error:"; cat "$name.err"; failed=1; fi ;;
    RUNERROR)
      if ! printf '%s\n' "$first" | grep -Eqx "Runtime error $status at \\\$[0-9A-F]{$digits}"; then
        echo "$name: standard error starts with: $first"; failed=1
      fi ;;
    *)
      case $first in
        "$start"*) ;;
        *) echo "$name: standard error starts with: $first"; failed=1 ;;
      esac ;;
  esac
done < table.txt
[ "$cases" -gt 0 ] || { echo "exit_table.sh: no TABLE lines in $source"; exit 1; }
exit $failed
