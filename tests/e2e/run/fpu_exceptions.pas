// With the floating-point check (-CE) a program computes as usual while
// its results are only inexact, underflow or meet subnormal operands;
// an invalid operation ends it with run-time error 207, a division by
// zero with 200 and an overflow with 205, at once, reported on standard
// error.  Built without optimisation and with -O2.  The check after
// floating-point operations is the AArch64 back end's: the other back ends
// leave -CE without effect.
// REQUIRES: rtl
// UNSUPPORTED: cpu-powerpc64, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -CE -FU%t -FE%t %s
// RUN: %run ./fpu_exceptions > plain.out 2> plain.err
// RUN: FileCheck --check-prefix=PLAIN --match-full-lines %s < plain.out
// RUN: count 0 < plain.err
// RUN: %run ./fpu_exceptions invalid > invalid.out 2> invalid.err; test $? -eq 207
// RUN: FileCheck --check-prefix=STOPPED --match-full-lines %s < invalid.out
// RUN: FileCheck --check-prefix=REPORT -DN=207 %s < invalid.err
// RUN: %run ./fpu_exceptions zero > zero.out 2> zero.err; test $? -eq 200
// RUN: FileCheck --check-prefix=STOPPED --match-full-lines %s < zero.out
// RUN: FileCheck --check-prefix=REPORT -DN=200 %s < zero.err
// RUN: %run ./fpu_exceptions overflow > overflow.out 2> overflow.err; test $? -eq 205
// RUN: FileCheck --check-prefix=STOPPED --match-full-lines %s < overflow.out
// RUN: FileCheck --check-prefix=REPORT -DN=205 %s < overflow.err
// RUN: %rtl_qxc -O2 -CE -FU%t -FE%t %s
// RUN: %run ./fpu_exceptions > plain.out 2> plain.err
// RUN: FileCheck --check-prefix=PLAIN --match-full-lines %s < plain.out
// RUN: count 0 < plain.err
// RUN: %run ./fpu_exceptions invalid > invalid.out 2> invalid.err; test $? -eq 207
// RUN: FileCheck --check-prefix=STOPPED --match-full-lines %s < invalid.out
// RUN: %run ./fpu_exceptions zero > zero.out 2> zero.err; test $? -eq 200
// RUN: FileCheck --check-prefix=STOPPED --match-full-lines %s < zero.out
// RUN: %run ./fpu_exceptions overflow > overflow.out 2> overflow.err; test $? -eq 205
// RUN: FileCheck --check-prefix=STOPPED --match-full-lines %s < overflow.out
// PLAIN:third 0.333333333333
// PLAIN-NEXT:single 0.3333333
// PLAIN-NEXT:underflow 0 TRUE
// PLAIN-NEXT:subnormal TRUE TRUE
// PLAIN-NEXT:sqrt 1.414213562373
// PLAIN-NEXT:round 3 -3 2
// PLAIN-NEXT:text 0.142857
// PLAIN-NEXT:sum 2.928968253968
// PLAIN-NEXT:done
// PLAIN-EMPTY:
// STOPPED:third 0.333333333333
// STOPPED-NEXT:single 0.3333333
// STOPPED-NEXT:underflow 0 TRUE
// STOPPED-NEXT:subnormal TRUE TRUE
// STOPPED-NEXT:sqrt 1.414213562373
// STOPPED-NEXT:round 3 -3 2
// STOPPED-NEXT:text 0.142857
// STOPPED-NEXT:sum 2.928968253968
// STOPPED-EMPTY:
// REPORT:Runtime error [[N]] at ${{[0-9A-F]+}}
program fpu_exceptions;

var
  x, y, z: Double;
  s, t: Single;
  i: LongInt;
  text: ShortString;
  which: ShortString;

function divide(a, b: Double): Double;
begin
  divide := a / b;
end;

begin
  which := ParamStr(1);
  y := 3.0;
  x := 1.0 / y;
  WriteLn('third ', x:0:12);
  t := 3.0;
  s := 1.0 / t;
  WriteLn('single ', s:0:7);
  x := 1e-300;
  z := x * x;
  WriteLn('underflow ', z:0:0, ' ', z = 0.0);
  x := 4.9406564584124654e-324;
  z := x * 0.5 + x;
  WriteLn('subnormal ', z > 0.0, ' ', x / 2.0 >= 0.0);
  y := 2.0;
  WriteLn('sqrt ', Sqrt(y):0:12);
  x := 2.75;
  WriteLn('round ', Round(x), ' ', Trunc(-x - 0.5), ' ', Trunc(x));
  Str(divide(1.0, 7.0):0:6, text);
  WriteLn('text ', text);
  z := 0.0;
  for i := 1 to 10 do
    z := z + 1.0 / i;
  WriteLn('sum ', z:0:12);
  y := 0.0;
  if which = 'invalid' then x := y / y;
  if which = 'zero' then x := divide(1.0, y);
  if which = 'overflow' then begin
    x := 1e300;
    x := x * x;
  end;
  WriteLn('done');
end.
