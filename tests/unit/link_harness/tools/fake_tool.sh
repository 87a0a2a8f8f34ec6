#!/bin/sh
# A stand-in for an external tool: appends its name and each argument, one
# per line in brackets, to $QXC_FAKE_TOOL_LOG (default "tools.log" in the
# current directory).  As a linker ("ld", "gld", "ld.bfd") it fails unless
# QXC_FAKE_LD_SUCCEEDS is 1; as any other tool, and then as a linker too, it
# writes an empty file at the name after "-o" and succeeds.
log=${QXC_FAKE_TOOL_LOG:-tools.log}
tool=$(basename "$0")
{
  echo "$tool"
  for arg in "$@"; do printf '[%s]\n' "$arg"; done
} >> "$log"
case "$tool" in
  *ld | *ld.bfd) [ "${QXC_FAKE_LD_SUCCEEDS:-0}" = 1 ] || exit 1 ;;
esac
out=""
while [ $# -gt 0 ]; do
  if [ "$1" = "-o" ] && [ $# -gt 1 ]; then out=$2; fi
  shift
done
[ -n "$out" ] && : > "$out"
exit 0
