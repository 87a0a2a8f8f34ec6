#!/usr/bin/env bash
# Runs a program under the emulator's debugger stub and debugs it with
# gdb-multiarch: debug_under_qemu.sh EMULATOR PROGRAM GDB-ARGUMENTS...
# The stub listens on a socket in a directory of its own below /tmp, so
# that tests running side by side never meet on a port and a deep build
# directory cannot make the socket's path longer than a socket address
# holds (108 bytes; a longer path is cut short without an error).  The
# emulator is ended by its process id when gdb is done.  A session that
# does not end within two minutes (a script waiting for a stop that never
# comes) fails instead of holding the suite.
set -u
emulator=$1
program=$2
shift 2
socket_dir=$(mktemp -d /tmp/qxcgdb.XXXXXX) || exit 1
socket=$socket_dir/gdb.sock
"$emulator" -g "$socket" "$program" > "$program.out" 2>&1 &
stub=$!
for _ in $(seq 200); do
  [ -S "$socket" ] && break
  sleep 0.1
done
timeout 120 gdb-multiarch -q -batch -nx -ex 'set pagination off' -ex 'set confirm off' -ex 'set width 0' \
  -ex "target remote $socket" "$@" "$program" 2>&1
status=$?
# An emulator still waiting for its debugger does not end on a plain kill.
kill "$stub" 2>/dev/null
for _ in $(seq 20); do
  kill -0 "$stub" 2>/dev/null || break
  sleep 0.1
done
kill -9 "$stub" 2>/dev/null
wait "$stub" 2>/dev/null
rm -rf "$socket_dir"
exit $status
