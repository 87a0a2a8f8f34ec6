// 64-bit products and differences computed and printed: by constants whose
// low or high half is zero, by a constant 0 whose other operand is still
// evaluated, of two variables, of 32-bit operands widened to 64 bits
// (signed and unsigned, at the ends of their ranges), and differences
// whose operands were exchanged.
// REQUIRES: statement-codegen
// LEVELS-EXCLUDE: -O4 (at level 4 a product with 0 is 0 without its side effects)
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./products_64bit | FileCheck %s
program products_64bit;
{$mode objkzr}
{$I helper.inc}

var
  a, b: Int64;
  u, v: QWord;
  l, m: LongInt;
  c, k: LongWord;
  calls: LongInt;

function counted(x: Int64): Int64;
begin
  calls := calls + 1;
  result := x
end;

begin
  calls := 0;
  a := 12345678901;
  print_int(a * 0); print_int(counted(a) * 0); print_int(0 * counted(a)); print_int(calls);
  // CHECK:      0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 2
  print_int(a * 1000); print_int(a * $300000000); print_int(a * -$7FFFFFFF); print_int(1000 * a);
  // CHECK-NEXT: 12345678901000
  // CHECK-NEXT: -6947835283249299456
  // CHECK-NEXT: -8065399477300880331
  // CHECK-NEXT: 12345678901000
  b := -98765;
  print_int(a * b); print_int(b * b); print_int(counted(a) * counted(b));
  // CHECK-NEXT: -1219320976657265
  // CHECK-NEXT: 9754525225
  // CHECK-NEXT: -1219320976657265
  u := QWord($FFFFFFFF00000001); v := 3;
  print_int(Int64(u * v)); print_int(Int64(u * $100000001));
  // CHECK-NEXT: -12884901885
  // CHECK-NEXT: 1

  l := -2147483647 - 1; m := 2147483647;
  print_int(Int64(l) * m); print_int(Int64(l) * l); print_int(Int64(m) * -3);
  // CHECK-NEXT: -4611686016279904256
  // CHECK-NEXT: 4611686018427387904
  // CHECK-NEXT: -6442450941
  c := 4294967295; k := 4294967295;
  print_int(Int64(QWord(c) * k));
  // CHECK-NEXT: -8589934591

  // The right operand is generated first (a call), so the operands are
  // exchanged: the difference must still be left minus right.
  print_int(a - counted(b)); print_int(counted(b) - a); print_int(100 - counted(a));
  // CHECK-NEXT: 12345777666
  // CHECK-NEXT: -12345777666
  // CHECK-NEXT: -12345678801
  l := 7;
  print_int(l - counted(20)); print_int(50000 - l)
  // CHECK-NEXT: -13
  // CHECK-NEXT: 49993
end.
