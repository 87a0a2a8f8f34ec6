// Binary operators computed under the emulator: 64-bit arithmetic and
// logic with negative operands, the widening 32-bit products, the six
// comparisons signed, unsigned, of narrow operands and with the constant on
// the left, against small negative constants and the most negative values,
// and reals with a NaN, where only <> holds.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -a -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncgadd_values | FileCheck %s
// RUN: %{aarch64_filecheck} %s --check-prefix=ASM --input-file=ncgadd_values.s
program ncgadd_values;
{$mode objkzr}
{$I helper.inc}

var
  a, b: Int64;
  u, v: QWord;
  l, m: LongInt;
  c, k: LongWord;
  x, y, nan: Double;
  n8, n8b: Byte;
  i8, i8b: ShortInt;
  i16: SmallInt;
  n16: Word;

procedure truth(t: Boolean);
begin
  if t then print_int(1) else print_int(0)
end;

// The six comparisons of a with b, in the order < <= > >= = <>.
procedure six_signed(a, b: Int64);
begin
  truth(a < b); truth(a <= b); truth(a > b); truth(a >= b); truth(a = b); truth(a <> b)
end;

procedure six_unsigned(a, b: QWord);
begin
  truth(a < b); truth(a <= b); truth(a > b); truth(a >= b); truth(a = b); truth(a <> b)
end;

procedure six_real(a, b: Double);
begin
  truth(a < b); truth(a <= b); truth(a > b); truth(a >= b); truth(a = b); truth(a <> b)
end;

begin
  a := -9; b := 4;
  print_int(a + b); print_int(a - b); print_int(b - a); print_int(a * b);
  print_int(a and b); print_int(a or b); print_int(a xor b);
  // CHECK:      -5
  // CHECK-NEXT: -13
  // CHECK-NEXT: 13
  // CHECK-NEXT: -36
  // CHECK-NEXT: 4
  // CHECK-NEXT: -9
  // CHECK-NEXT: -13
  // A constant on either side, and the constant minus a variable.
  print_int(100 - a); print_int(a - 100); print_int(3 * a); print_int(a + 5000000);
  // CHECK-NEXT: 109
  // CHECK-NEXT: -109
  // CHECK-NEXT: -27
  // CHECK-NEXT: 4999991
  u := QWord(-1); v := 2;
  truth(u + v = 1); truth(v - u = 3); truth(u * v = QWord(-2)); truth(u * v > v);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1

  l := -100000; m := 300000;
  print_int(Int64(l) * m);
  c := 4000000000; k := 3;
  print_int(Int64(c) * k);
  // CHECK-NEXT: -30000000000
  // CHECK-NEXT: 12000000000
  // ASM: smull x{{[0-9]+}},w{{[0-9]+}},w{{[0-9]+}}
  // ASM: umull x{{[0-9]+}},w{{[0-9]+}},w{{[0-9]+}}

  six_signed(-3, 5); six_signed(5, -3); six_signed(-3, -3);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // -3 read unsigned is the largest but two.
  six_unsigned(QWord(-3), 5);
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1

  // Against -5 with the variable on either side.
  a := -6;
  truth(a < -5); truth(-5 < a); truth(a >= -5); truth(-5 >= a);
  a := -5;
  truth(a <= -5); truth(-5 < a); truth(a <> -5);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // ASM: cmn x{{[0-9]+}},#5

  // The most negative values: no magnitude to add.
  a := -9223372036854775807 - 1; b := 0;
  truth(a <= -9223372036854775807 - 1); truth(a > -9223372036854775807 - 1);
  truth(b > -9223372036854775807 - 1); truth(b < -9223372036854775807 - 1);
  l := -2147483647 - 1; m := 7;
  truth(l <= -2147483647 - 1); truth(l > -2147483647 - 1);
  truth(m > -2147483647 - 1); truth(m < -2147483647 - 1);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0

  x := 7.5; y := -2.0;
  print_double(x + y); print_double(x - y); print_double(x * y); print_double(x / y);
  // CHECK-NEXT: 5500
  // CHECK-NEXT: 9500
  // CHECK-NEXT: -15000
  // CHECK-NEXT: -3750
  six_real(y, x); six_real(x, x);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  x := 0.0;
  nan := x / x;
  six_real(nan, y); six_real(y, nan);
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // A literal on the left is compared swapped.
  truth(1.0 < nan); truth(1.0 > y); truth(1.0 <= y);
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0

  // Narrow operands: unsigned above the signed range, signed below zero.
  n8 := 200; n8b := 100; i8 := -100; i8b := 50; i16 := -30000; n16 := 60000; c := 4000000000;
  truth(n8 > 150); truth(n8 < n8b); truth(i8 < -99); truth(i8 > i8b); truth(-101 < i8);
  truth(i16 < -29999); truth(n16 > 59999); truth(c > 3999999999); truth(c >= 4000000000)
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
end.
