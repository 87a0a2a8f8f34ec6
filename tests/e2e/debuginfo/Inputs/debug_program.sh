#!/usr/bin/env bash
# Debugs a test program with gdb-multiarch on any of the three processors:
# debug_program.sh CPU PROGRAM GDB-ARGUMENTS...  AArch64 and PowerPC64
# programs run under the emulator's debugger stub (debug_under_qemu.sh);
# an i386 program runs on the machine itself, stopped at its first
# instruction as the stub stops it, so that the same commands (a
# breakpoint, then `continue`) serve all three.
set -u
cpu=$1
program=$2
shift 2
case $cpu in
  aarch64) exec "$(dirname "$0")/debug_under_qemu.sh" qemu-aarch64-static "$program" "$@" ;;
  powerpc64) exec "$(dirname "$0")/debug_under_qemu.sh" qemu-ppc64le-static "$program" "$@" ;;
esac
timeout 120 gdb-multiarch -q -batch -nx -ex 'set pagination off' -ex 'set confirm off' -ex 'set width 0' \
  -ex starti "$@" "$program" 2>&1
