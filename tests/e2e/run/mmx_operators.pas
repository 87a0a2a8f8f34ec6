// Operators on 8-byte arrays in MMX registers: subtraction in both operand
// orders with the operands in memory or in registers (an operator's result),
// multiplication, the logical operators, byte and 32-bit elements, and
// additions and subtractions that saturate.  Each line shows the elements (of
// bytes the first two and the last two).
// REQUIRES: cpu-i386, statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./mmx_operators | FileCheck %s
// RUN: %qxc -O2 -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./mmx_operators | FileCheck %s
program mmx_operators;
{$mode objkzr}
{$mmx+}
{$I helper.inc}

type
  twords = array[0..3] of SmallInt;
  tbytes = array[0..7] of Byte;
  tlongs = array[0..1] of LongInt;

var
  a, b, c, r: twords;
  x, y, z: tbytes;
  l, m, n: tlongs;

procedure words(const v: twords);
begin
  print_part(v[0]); print_part(v[1]); print_part(v[2]); print_int(v[3])
end;

procedure bytes(const v: tbytes);
begin
  print_part(v[0]); print_part(v[1]); print_part(v[6]); print_int(v[7])
end;

procedure longs(const v: tlongs);
begin
  print_part(v[0]); print_int(v[1])
end;

{$saturation+}
procedure saturated;
begin
  r := a + c; words(r);
  r := a - c; words(r)
end;
{$saturation-}

begin
  a[0] := 1; a[1] := -2; a[2] := 300; a[3] := 4;
  b[0] := 10; b[1] := 20; b[2] := 30; b[3] := -40;
  c[0] := 32767; c[1] := -32768; c[2] := 32000; c[3] := -32000;
  r := a - b; words(r);
  r := b - a; words(r);
  r := (a + b) - b; words(r);
  r := b - (a + b); words(r);
  r := (a + a) - (b + b); words(r);
  r := a * b; words(r);
  r := (a or b) and (a xor b); words(r);
  // CHECK:      -9 -22 270 44
  // CHECK-NEXT: 9 22 -270 -44
  // CHECK-NEXT: 1 -2 300 4
  // CHECK-NEXT: -1 2 -300 -4
  // CHECK-NEXT: -18 -44 540 88
  // CHECK-NEXT: 10 -40 9000 -160
  // CHECK-NEXT: 11 -22 306 -36
  r := a + c; words(r);
  saturated;
  // CHECK-NEXT: -32768 32766 32300 -31996
  // CHECK-NEXT: 32767 -32768 32300 -31996
  // CHECK-NEXT: -32766 32766 -31700 32004
  x[0] := 250; x[1] := 3; x[6] := 128; x[7] := 0;
  y[0] := 10; y[1] := 5; y[6] := 128; y[7] := 1;
  z := x + y; bytes(z);
  z := x - y; bytes(z);
  z := y - x; bytes(z);
  // CHECK-NEXT: 4 8 0 1
  // CHECK-NEXT: 240 254 0 255
  // CHECK-NEXT: 16 2 0 1
  l[0] := 2000000000; l[1] := -5;
  m[0] := 2000000000; m[1] := 7;
  n := l + m; longs(n);
  n := m - l; longs(n);
  // CHECK-NEXT: -294967296 2
  // CHECK-NEXT: 0 12
end.
