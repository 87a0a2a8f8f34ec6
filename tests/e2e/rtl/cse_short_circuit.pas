// A value that common subexpression elimination shares between an
// operand of a short-circuit "and" or "or" and the rest of the expression:
// the code generator may evaluate the boolean operand first, so the shared
// value was computed only where the right operand ran, and the other use
// read whatever the register held (at -O2 and with -OoCSE alone).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./cse_short_circuit | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./cse_short_circuit | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -OoCSE -FE%t -FU%t %s
// RUN: %run ./cse_short_circuit | FileCheck --match-full-lines %s
// CHECK: 95 94 100 101
// CHECK-NEXT: 9 18 8 6
program cse_short_circuit;

var
  g0: LongInt = 0;

function with_and(x: LongInt; t: ShortInt): LongInt;
begin
  with_and := (x - g0) xor ord((2 < t) and (g0 <> 0));
end;

function with_or(x: LongInt; t: ShortInt): LongInt;
begin
  with_or := (x + g0 * 3) xor ord((t > 2) or (g0 * 3 = 0));
end;

begin
  g0 := 5;
  write(with_and(100, 0), ' ', with_and(100, 9), ' ');
  g0 := 0;
  writeln(with_and(100, 9), ' ', with_or(100, 0));
  g0 := 3;
  writeln(with_or(0, 0), ' ', with_or(-1, 0) + 10, ' ', with_or(7, 9) - 9, ' ', with_or(5, 0) - 8);
end.
