// Subtraction, division and the ordering comparisons of reals with their
// operands in every kind of place and in both orders: variables, value
// parameters, products and quotients (computed before the other operand,
// or after it), constants, extended and single values, Int64 values
// converted.  print_double shows a value times 1000, truncated; each
// comparison line shows <, <=, >, >= as 1 (true) or 0.
// REQUIRES: cpu-i386, statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./reals_operand_order | FileCheck %s
// RUN: %qxc -O2 -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./reals_operand_order | FileCheck %s
program reals_operand_order;
{$mode objkzr}
{$I helper.inc}

var
  a, b, c: Double;
  e, f: Extended;
  s, t: Single;

procedure flag(v: Boolean);
begin
  if v then print_char('1') else print_char('0')
end;

procedure order(x, y: Double);
begin
  flag(x < y); flag(x <= y); flag(x > y); flag(x >= y);
  print_char(#10)
end;

procedure parameters(x, y: Double);
begin
  print_double(x - y);
  print_double(y - x);
  print_double(x / y);
  print_double(y / x)
end;

procedure converted(i, j: Int64);
begin
  print_double(Double(i) - Double(j));
  print_double(Double(j) / Double(i));
  order(Double(i), Double(j));
  order(Double(j), Double(i))
end;

procedure extended_values(x, y: Extended);
var r: Double;
begin
  r := x - y; print_double(r);
  r := y / x; print_double(r);
  r := (x * y) - (y + y); print_double(r);
  r := x - (x * y); print_double(r)
end;

begin
  a := 7.5;
  b := 2.5;
  c := 4.0;
  // Variables in memory, both orders.
  print_double(a - b);
  print_double(b - a);
  print_double(a / b);
  print_double(b / a);
  // CHECK:      5000
  // CHECK-NEXT: -5000
  // CHECK-NEXT: 3000
  // CHECK-NEXT: 333
  parameters(a, c);
  // CHECK-NEXT: 3500
  // CHECK-NEXT: -3500
  // CHECK-NEXT: 1875
  // CHECK-NEXT: 533
  // Products and quotients on either side.
  print_double((c - 1.0) - a);
  print_double(a - (c - 1.0));
  print_double((c - 1.0) / (a / 2.0));
  print_double((a / 2.0) / (c - 1.0));
  print_double(a * b - c);
  print_double(c - a * b);
  print_double((a * b) / (c * b));
  print_double((c * b) / (a * b));
  print_double((a - b) - (c - b));
  print_double((a + b) / (c - b));
  // CHECK-NEXT: -4500
  // CHECK-NEXT: 4500
  // CHECK-NEXT: 800
  // CHECK-NEXT: 1250
  // CHECK-NEXT: 14750
  // CHECK-NEXT: -14750
  // CHECK-NEXT: 1875
  // CHECK-NEXT: 533
  // CHECK-NEXT: 3500
  // CHECK-NEXT: 6666
  // Constants on either side; doubling.
  print_double(10.0 - a);
  print_double(a - 10.0);
  print_double(10.0 / c);
  print_double(c / 10.0);
  print_double(a * 2.0);
  print_double(2.0 * b);
  // CHECK-NEXT: 2500
  // CHECK-NEXT: -2500
  // CHECK-NEXT: 2500
  // CHECK-NEXT: 400
  // CHECK-NEXT: 15000
  // CHECK-NEXT: 5000
  // Extended operands are loaded, not used from memory.
  e := 1.5;
  f := 6.0;
  extended_values(e, f);
  // CHECK-NEXT: -4500
  // CHECK-NEXT: 4000
  // CHECK-NEXT: -3000
  // CHECK-NEXT: -7500
  // Singles.
  s := 0.75;
  t := 3.0;
  print_double(s - t);
  print_double(t / s);
  // CHECK-NEXT: -2250
  // CHECK-NEXT: 4000
  // Int64 values converted, then combined and compared.
  converted(9, -3);
  // CHECK-NEXT: 12000
  // CHECK-NEXT: -333
  // CHECK-NEXT: 0011
  // CHECK-NEXT: 1100
  // Comparisons with the operands in every place.
  order(a, b);
  order(b, a);
  order(a, a);
  flag(a * b < c); flag(c < a * b); flag(c - 1.0 < a); flag(a < c - 1.0);
  flag(a - b > c - b); flag(c - b > a - b); flag(s < t); flag(t < s);
  print_char(#10);
  // CHECK-NEXT: 0011
  // CHECK-NEXT: 1100
  // CHECK-NEXT: 0101
  // CHECK-NEXT: 01101010
end.
