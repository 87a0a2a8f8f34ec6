// Floating-point run: + - * / and negation of Double and Single values,
// the six comparisons, and comparisons with a NaN, of which only <> holds.
// print_double shows a value times 1000, truncated.  Each comparison line
// shows <, <=, >, >=, =, <> as 1 (true) or 0.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./reals | FileCheck %s
program reals;
{$mode objkzr}
{$I helper.inc}

var
  zero, nan: Double;
  snan: Single;

procedure flag(b: Boolean);
begin
  if b then print_char('1') else print_char('0')
end;

procedure double_ops(a, b: Double);
begin
  print_double(a + b);
  print_double(a - b);
  print_double(a * b);
  print_double(a / b);
  print_double(-a)
end;

procedure single_ops(a, b: Single);
var r: Single;
begin
  r := a + b; print_double(r);
  r := a - b; print_double(r);
  r := a * b; print_double(r);
  r := a / b; print_double(r);
  r := -a; print_double(r)
end;

procedure six_double(a, b: Double);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

procedure six_single(a, b: Single);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

begin
  double_ops(1.5, -0.25);
  // CHECK:      1250
  // CHECK-NEXT: 1750
  // CHECK-NEXT: -375
  // CHECK-NEXT: -6000
  // CHECK-NEXT: -1500
  single_ops(-2.5, 0.5);
  // CHECK-NEXT: -2000
  // CHECK-NEXT: -3000
  // CHECK-NEXT: -1250
  // CHECK-NEXT: -5000
  // CHECK-NEXT: 2500

  six_double(-0.25, 1.5);
  six_double(1.5, -0.25);
  six_double(2.0, 2.0);
  six_single(-3.0, -2.0);
  six_single(0.5, 0.5);
  // CHECK-NEXT: 110001
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 010110
  // CHECK-NEXT: 110001
  // CHECK-NEXT: 010110

  // 0/0 is a NaN: unordered with everything, itself included.
  zero := 0.0;
  nan := zero / zero;
  snan := nan;
  six_double(nan, 1.0);
  six_double(1.0, nan);
  six_double(nan, nan);
  six_single(snan, 1.0);
  six_single(snan, snan)
  // CHECK-NEXT: 000001
  // CHECK-NEXT: 000001
  // CHECK-NEXT: 000001
  // CHECK-NEXT: 000001
  // CHECK-NEXT: 000001
end.
