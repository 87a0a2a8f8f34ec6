// qxcppc64 describes a program in stabs with -gs.  At -O2 the loop's
// counter and sum live in registers, and their stabs name them by the
// PowerPC numbers (r14 and up are 14 and up), so the debugger, stopped in
// the loop, reads their values from the right registers; a global variable
// and the line of a routine come from the same stabs.
// REQUIRES: rtl, gdb-multiarch, cpu-powerpc64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -O2 -gs -a -FU%t -FE%t %s && %run %t/stabs_powerpc64 | FileCheck --check-prefix=OUT %s
// RUN: %{unoptimised} FileCheck --check-prefix=TEXT --input-file=%t/stabs_powerpc64.s %s
// RUN: %{unoptimised} %{inputs}/debug_under_qemu.sh %run %t/stabs_powerpc64 -x %{inputs}/stabs_powerpc64.gdb | FileCheck %s
program stabs_powerpc64;

var
  total: LongInt;

function weigh(count: LongInt): LongInt;
var
  i, sum: LongInt;
begin
  sum := 0;
  for i := 1 to count do
    sum := sum + i * count;
  weigh := sum;
end;

begin
  total := weigh(4);
  writeln(total);
end.

// OUT: 40

// TEXT: .stabs "TOTAL:S[[LONGINT:[0-9]+]]",38,0,{{[0-9]+}},U_$P$STABS_POWERPC64_$$_TOTAL
// TEXT: .stabs "WEIGH:F[[LONGINT]]",36,0,16,P$STABS_POWERPC64_$$_WEIGH$LONGINT$$LONGINT
// TEXT-NEXT: .stabs "COUNT:R[[LONGINT]]",64,0,16,{{[0-9]+}}
// TEXT: .stabs "I:r[[LONGINT]]",64,0,18,{{[0-9]+}}
// TEXT-NEXT: .stabs "SUM:r[[LONGINT]]",64,0,18,{{[0-9]+}}

// CHECK: Breakpoint 1, {{.*}}WEIGH
// CHECK: $1 = 1
// CHECK: $2 = 0
// CHECK: $3 = 2
// CHECK: $4 = 4
// CHECK: $5 = 0
