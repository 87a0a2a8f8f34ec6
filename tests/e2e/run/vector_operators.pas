// With vector support (-Sv) the four arithmetic operators on arrays of four
// singles and of two doubles are packed SSE operations: in both operand
// orders, with operands in memory (globals, a constant parameter) or in a
// register (an operator's result).  print_double shows a value times 1000,
// truncated.
// REQUIRES: cpu-i386, statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Sv -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./vector_operators | FileCheck %s
// RUN: %qxc -Sv -O2 -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./vector_operators | FileCheck %s
program vector_operators;
{$mode objkzr}
{$I helper.inc}

type
  tsingles = array[0..3] of Single;
  tdoubles = array[0..1] of Double;

var
  a, b, c: tsingles;
  d, e, f: tdoubles;

procedure singles(const v: tsingles);
begin
  print_double(v[0]); print_double(v[1]); print_double(v[2]); print_double(v[3])
end;

procedure doubles(const v: tdoubles);
begin
  print_double(v[0]); print_double(v[1])
end;

procedure scaled(const v: tdoubles);
begin
  f := e - v; doubles(f);
  f := v / (e + e); doubles(f)
end;

begin
  a[0] := 1.5; a[1] := -2.0; a[2] := 3.0; a[3] := 0.25;
  b[0] := 0.5; b[1] := 4.0; b[2] := -1.0; b[3] := 2.0;
  c := a + b; singles(c);
  c := a - b; singles(c);
  c := b - a; singles(c);
  c := a / b; singles(c);
  c := (a * b) - a; singles(c);
  // CHECK:      2000
  // CHECK-NEXT: 2000
  // CHECK-NEXT: 2000
  // CHECK-NEXT: 2250
  // CHECK-NEXT: 1000
  // CHECK-NEXT: -6000
  // CHECK-NEXT: 4000
  // CHECK-NEXT: -1750
  // CHECK-NEXT: -1000
  // CHECK-NEXT: 6000
  // CHECK-NEXT: -4000
  // CHECK-NEXT: 1750
  // CHECK-NEXT: 3000
  // CHECK-NEXT: -500
  // CHECK-NEXT: -3000
  // CHECK-NEXT: 125
  // CHECK-NEXT: -750
  // CHECK-NEXT: -6000
  // CHECK-NEXT: -6000
  // CHECK-NEXT: 250
  d[0] := 1.5; d[1] := -6.0;
  e[0] := 0.5; e[1] := 2.0;
  f := d - e; doubles(f);
  f := e / d; doubles(f);
  f := (d + e) * e; doubles(f);
  f := e - (d + e); doubles(f);
  scaled(d);
  // CHECK-NEXT: 1000
  // CHECK-NEXT: -8000
  // CHECK-NEXT: 333
  // CHECK-NEXT: -333
  // CHECK-NEXT: 1000
  // CHECK-NEXT: -8000
  // CHECK-NEXT: -1500
  // CHECK-NEXT: 6000
  // CHECK-NEXT: -1000
  // CHECK-NEXT: 8000
  // CHECK-NEXT: 1500
  // CHECK-NEXT: -1500
end.
