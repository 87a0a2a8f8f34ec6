#!/bin/sh
# A stand-in for an external tool: appends its name and each argument, one
# per line in brackets, to $QXC_FAKE_TOOL_LOG (default "tools.log" in the
# current directory).  As "ld" it fails; as any other tool it writes an
# empty file at the name after "-o" and succeeds.
log=${QXC_FAKE_TOOL_LOG:-tools.log}
tool=$(basename "$0")
{
  echo "$tool"
  for arg in "$@"; do printf '[%s]\n' "$arg"; done
} >> "$log"
case "$tool" in
  *ld) exit 1 ;;
esac
out=""
while [ $# -gt 0 ]; do
  if [ "$1" = "-o" ] && [ $# -gt 1 ]; then out=$2; fi
  shift
done
[ -n "$out" ] && : > "$out"
exit 0
