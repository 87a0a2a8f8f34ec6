// The floating-point state an i386 program starts with: every exception
// masked, so that a division by zero and an overflow give infinities and
// an invalid operation a NaN, as on the other processors, with the x87
// unit computing on 64-bit mantissas (Extended keeps 2^-60 beside 1); the
// same with the vector unit (-CfSSE2).  Only the integer division traps:
// run-time error 200 at its address.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %qxc -FE%t -FU%t %s
// RUN: ./fpu_state > out 2> err; test $? -eq 200
// RUN: FileCheck %s --match-full-lines < out
// RUN: FileCheck %s --check-prefix=ERR --match-full-lines < err
// RUN: %qxc -CfSSE2 -FE%t -FU%t %s
// RUN: ./fpu_state > out 2> err; test $? -eq 200
// RUN: FileCheck %s --match-full-lines < out
// RUN: FileCheck %s --check-prefix=ERR --match-full-lines < err
// CHECK:      1/0 TRUE
// CHECK-NEXT: -1/0 TRUE
// CHECK-NEXT: 0/0 FALSE
// CHECK-NEXT: overflow TRUE
// CHECK-NEXT: single TRUE
// CHECK-NEXT: extended TRUE
// CHECK-EMPTY:
// ERR: Runtime error 200 at ${{([0-9A-F]{8})}}
program fpu_state;
var
  zero, one, big, x: Double;
  s: Single;
  e, tiny: Extended;
  i, n, d: LongInt;
begin
  zero := 0.0;
  one := 1.0;
  big := 1e308;
  x := one / zero;
  writeln('1/0 ', x > big);
  x := -one / zero;
  writeln('-1/0 ', x < -big);
  x := zero / zero;
  writeln('0/0 ', x = x);
  x := big * 10.0;
  writeln('overflow ', x > big);
  s := big;
  writeln('single ', s > 1e38);
  tiny := 1.0;
  for i := 1 to 60 do
    tiny := tiny / 2.0;
  e := (1.0 + tiny) - 1.0;
  writeln('extended ', e > 0.0);
  n := 7;
  d := 0;
  writeln(n div d)
end.
