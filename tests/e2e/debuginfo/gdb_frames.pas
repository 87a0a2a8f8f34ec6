// The debugger unwinds the program's frames from their call-frame
// information: stopped on a routine's return instruction, after the
// epilogue has given x29 back to the caller, the backtrace still names
// every caller once, and each frame is unwound by the DWARF unwinder (none
// by analysing the routine's prologue).  At -O2 the loop's counter and sum
// live in registers, and the debugger reads them from the registers the
// allocator gave them.
// REQUIRES: rtl, gdb-multiarch, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t/0 %t/2
// RUN: cd %t/0 && %rtl_qxc -g -FU%t/0 -FE%t/0 %s
// RUN: %{unoptimised} %{inputs}/debug_under_qemu.sh %run %t/0/gdb_frames -x %{inputs}/frames.gdb | FileCheck %s
// RUN: cd %t/2 && %rtl_qxc -O2 -g -FU%t/2 -FE%t/2 %s
// RUN: %{unoptimised} %{inputs}/debug_under_qemu.sh %run %t/2/gdb_frames -x %{inputs}/frames.gdb | FileCheck %s
program gdb_frames;
{$mode objkzr}

function innermost(count: LongInt): LongInt;
var
  i, sum: LongInt;
begin
  sum := 0;
  for i := 1 to count do
    sum := sum + i * count;
  innermost := sum;
end;

function middle(n: LongInt): LongInt;
begin
  middle := innermost(n) + 1;
end;

procedure outer;
begin
  writeln(middle(7));
end;

begin
  outer;
end.

// The first two rounds of the loop.
// CHECK: Breakpoint 1, INNERMOST (COUNT=7) at {{.*}}gdb_frames.pas:23
// CHECK-NEXT: sum := sum + i * count;
// CHECK-NEXT: $1 = 1
// CHECK-NEXT: $2 = 0
// CHECK-NEXT: $3 = 7
// CHECK: $4 = 2
// CHECK-NEXT: $5 = 7
// On the return instruction.
// CHECK: --- at the return
// CHECK-NEXT: #0 {{.*}} in INNERMOST {{.*}}gdb_frames.pas:25
// CHECK-NEXT: #1 {{.*}} in MIDDLE {{.*}}gdb_frames.pas:29
// CHECK-NEXT: #2 {{.*}} in OUTER () at {{.*}}gdb_frames.pas:34
// CHECK-NEXT: #3 {{.*}} in main () at {{.*}}gdb_frames.pas:38
// CHECK: --- unwinders
// CHECK-NOT: prologue
// CHECK: level=1,type=NORMAL_FRAME,unwinder="dwarf2"
// CHECK-NOT: prologue
// CHECK: level=2,type=NORMAL_FRAME,unwinder="dwarf2"
// CHECK-NOT: prologue
// CHECK: level=3,type=NORMAL_FRAME,unwinder="dwarf2"
// CHECK: --- done
