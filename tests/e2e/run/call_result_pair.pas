// A 64-bit result of a call (on i386 in the register pair eax:edx) is
// moved out of its registers without losing its high half: when the low
// half went to edx (the register of the second parameter of the call that
// takes the shifted quotient) the high half was read from edx after the
// low half had overwritten it, so a shift by 32 gave back the low half.
// At every level.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -O1 -O2 -O3 -O4 -Os; do \
// RUN:   %rtl_qxc $opts -FE%t -FU%t %s > out.txt || { echo "$opts: compile failed"; cat out.txt; exit 1; }; \
// RUN:   %run ./call_result_pair > out.txt || { echo "$opts: run failed"; exit 1; }; \
// RUN:   FileCheck --match-full-lines %s < out.txt || { echo "$opts: wrong output"; exit 1; }; \
// RUN: done
// CHECK: 0 0
// CHECK-NEXT: 1 0
// CHECK-NEXT: 0 -1033089335
// CHECK-NEXT: 1 -1033089335
program call_result_pair;

var
  count: Int64;

procedure show(x, a: LongInt);
begin
  writeln(x, ' ', a);
end;

procedure quotients(d: Byte);
var
  i: SmallInt;
begin
  for i := 0 to 1 do
    show(i, (3261877961 div ((d and (-4)) or 1)) shr ((count shl 5) and 63));
end;

begin
  // A shift by 32, then by 0.
  count := -27;
  quotients(0);
  count := 0;
  quotients(0);
end.
