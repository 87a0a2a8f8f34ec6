// Variables that live in registers and are given a value before a loop keep
// that value's register through the whole loop: a variable read at the top
// of the loop body and written further down is still alive where the body
// ends, even when nothing reads it after the loop.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./loop_register_variables | FileCheck %s
// RUN: %rtl_qxc -O1 -FE%t -FU%t %s
// RUN: %run ./loop_register_variables | FileCheck %s
// CHECK: for -0.604514569
// CHECK-NEXT: while 0.951533777
// CHECK-NEXT: repeat 1062882
program loop_register_variables;

var
  i: LongInt;
  x, v: Double;

// Recurrences of the same shape on a routine's locals, in a while and a
// repeat loop.
procedure local_recurrences;
var
  k: LongInt;
  p, q: Double;
  m, n: Int64;
begin
  p := 1.0;
  q := 0.0;
  k := 0;
  while k < 100 do begin
    q := q * 0.999 - p * 0.001;
    p := p + q * 0.01;
    k := k + 1;
  end;
  writeln('while ', p:0:9);
  m := 2;
  n := 1;
  repeat
    n := n * 3 - m;
    m := m + n;
  until m > 1000000;
  writeln('repeat ', m);
end;

begin
  // A damped oscillation: v is read before it is written in each turn.
  x := 1.0;
  v := 0.0;
  for i := 1 to 1000 do begin
    v := v * 0.999 - x * 0.001;
    x := x + v * 0.01;
  end;
  writeln('for ', x:0:9);
  local_recurrences;
end.
