// A call among the arguments of another call, where the arguments go on the
// stack (64-bit integers and doubles on i386, the tenth of ten everywhere):
// in a for loop's bounds and in the branch of a case whose selector is a
// constant, as in plain statements, the inner call's arguments do not land
// in the outer call's slots.  On i386 the 64-bit divisions of a bound call
// run-time routines with their arguments on the stack too.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./nested_stack_arguments | FileCheck --match-full-lines %s
program nested_stack_arguments;

const
  Three = 3;

function f(a, b: Int64): Int64;
begin
  f := a * 10 + b
end;

function d(a, b: Double): Double;
begin
  d := a * 10 + b
end;

function ten(a, b, c, e, g, h, i, j, k, l: Int64): Int64;
begin
  ten := ((((((((a * 10 + b) * 10 + c) * 10 + e) * 10 + g) * 10 + h) * 10 + i) * 10 + j) * 10 + k) * 10 + l
end;

var
  i, n: LongInt;
  x, y, z: Int64;
  r: Double;
begin
  n := 0;
  for i := f(1, f(2, 3)) to 34 do
    n := n + i;
  // CHECK: 67
  writeln(n);
  n := 0;
  for i := 30 to f(3, f(0, 4)) do
    n := n + 1;
  // CHECK-NEXT: 5
  writeln(n);
  x := 1000;
  y := 7;
  z := 3;
  n := 0;
  for i := 1 to (x div y) div z do
    n := n + 1;
  // CHECK-NEXT: 47
  writeln(n);
  n := 0;
  for i := (x mod y) mod z to (x div z) mod y do
    n := n + 1;
  // CHECK-NEXT: 5
  writeln(n);
  n := 0;
  for i := Trunc(d(1, d(2, 3))) to 34 do
    n := n + i;
  // CHECK-NEXT: 67
  writeln(n);
  n := 0;
  for i := 1 to ten(0, 0, 0, 0, 0, 0, 0, 0, 1, ten(0, 0, 0, 0, 0, 0, 0, 0, 0, 2)) do
    n := n + 1;
  // CHECK-NEXT: 12
  writeln(n);
  case Three of
    3:
      begin
        // CHECK-NEXT: 33
        writeln(f(1, f(2, 3)));
        r := d(1, d(2, 3));
        // CHECK-NEXT: 33.0
        writeln(r:0:1);
        // CHECK-NEXT: 47
        writeln((x div y) div z);
        // CHECK-NEXT: 1234567891
        writeln(ten(1, 2, 3, 4, 5, 6, 7, 8, 9, ten(0, 0, 0, 0, 0, 0, 0, 0, 0, 1)));
      end;
    4: writeln('no');
  end;
  // CHECK-NEXT: 33
  writeln(f(1, f(2, 3)))
end.
