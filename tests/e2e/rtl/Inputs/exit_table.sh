#!/bin/sh
# Runs a program once per line "// TABLE: case status stderr-start" of a
# test source and checks each run: the exit status, the first line of
# standard error ("-" for none at all; RUNERROR for "Runtime error STATUS
# at $" and as many hexadecimal digits as the program's pointers have),
# "case CASE" on standard output and no line "after" there.
#   exit_table.sh "RUNNER PROGRAM" SOURCE
set -u
run=$1
source=$2
program=${run##* }
# The ELF class byte: 1 for 32-bit programs, 2 for 64-bit ones.
class=$(od -An -tu1 -j4 -N1 "$program" | tr -d ' ')
case $class in
  1) digits=8 ;;
  2) digits=16 ;;
  *) echo "exit_table.sh: $program is no ELF program"; exit 1 ;;
esac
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
