// Calls between the program and C code built by the target's C compiler,
// each way, under the procedure-call standard: nine integers (the ninth in
// the parameter save area), float aggregates of two and three singles and of
// two doubles in floating-point registers (an integer after them where the
// aggregate's doublewords leave it), a record of an integer and a double
// and one of 12 bytes as integer data, a 3-byte record, 24-byte records
// through the hidden result address, reals of both sizes mixed with an
// integer, fourteen doubles, and a variable argument list of integers and
// doubles; both sides print what they receive (reals as thousandths).
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen, cpu-powerpc64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %{tool_prefix}gcc -O2 -ffreestanding -fno-builtin -fno-stack-protector -c -o c_side.o %{inputs}/abi_c.c
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./abi_c | FileCheck %s
// RUN: %qxc -O2 -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./abi_c | FileCheck %s
program abi_c;
{$mode objkzr}
{$I helper.inc}
{$L c_side.o}

type
  TF2 = record x, y: Single end;
  TF3 = record a, b, c: Single end;
  TD2 = record a, b: Double end;
  TMixed = record a: Int64; b: Double end;
  TB3 = record a, b, c: Byte end;
  TI3 = record a, b, c: LongInt end;
  TL3 = record a, b, c: Int64 end;

function c_nine(a, b, c, d, e, f, g, h, i: Int64): Int64; cdecl; external name 'c_nine';
function c_f2(s: TF2; after: Int64): TF2; cdecl; external name 'c_f2';
function c_f3(s: TF3; after: Int64): TF3; cdecl; external name 'c_f3';
function c_d2(s: TD2; t: Double): TD2; cdecl; external name 'c_d2';
function c_mixed(m: TMixed; after: Int64): TMixed; cdecl; external name 'c_mixed';
function c_small(b: TB3; i: TI3; after: Int64): Int64; cdecl; external name 'c_small';
function c_l3(s: TL3; after: Int64): TL3; cdecl; external name 'c_l3';
function c_reals(a: Double; b: Single; i: Int64; c: Double; d: Single): Double; cdecl; external name 'c_reals';
function c_fourteen(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14: Double): Double; cdecl;
  external name 'c_fourteen';
function c_vmix(kinds: PChar): Double; cdecl; varargs; external name 'c_vmix';
procedure c_calls_pascal; cdecl; external name 'c_calls_pascal';

function pas_nine(a, b, c, d, e, f, g, h, i: Int64): Int64; cdecl; public name 'pas_nine';
begin
  print_part(a); print_part(e); print_part(h); print_part(i); print_char(#10);
  pas_nine := a + b + c + d + e + f + g + h + 100 * i
end;

function pas_f3(s: TF3; after: Int64): TF3; cdecl; public name 'pas_f3';
begin
  print_part(Trunc(s.a * 1000)); print_part(Trunc(s.b * 1000)); print_part(Trunc(s.c * 1000));
  print_part(after); print_char(#10);
  pas_f3.a := s.b; pas_f3.b := s.c; pas_f3.c := after
end;

function pas_d2(s: TD2; t: Double): TD2; cdecl; public name 'pas_d2';
begin
  print_part(Trunc(s.a * 1000)); print_part(Trunc(s.b * 1000)); print_part(Trunc(t * 1000)); print_char(#10);
  pas_d2.a := s.b * t; pas_d2.b := s.a + s.b
end;

function pas_l3(s: TL3; after: Int64): TL3; cdecl; public name 'pas_l3';
begin
  print_part(s.a); print_part(s.b); print_part(s.c); print_part(after); print_char(#10);
  pas_l3.a := s.a * after; pas_l3.b := s.b * after; pas_l3.c := s.c * after
end;

function pas_mixed(m: TMixed; after: Int64): TMixed; cdecl; public name 'pas_mixed';
begin
  print_part(m.a); print_part(Trunc(m.b * 1000)); print_part(after); print_char(#10);
  pas_mixed.a := m.a * after; pas_mixed.b := m.b + after
end;

function pas_fourteen(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14: Double): Double; cdecl;
  public name 'pas_fourteen';
begin
  print_part(Trunc(a1 * 1000)); print_part(Trunc(a13 * 1000)); print_part(Trunc(a14 * 1000)); print_char(#10);
  pas_fourteen := a1 + a2 + a3 + a4 + a5 + a6 + a7 + a8 + a9 + a10 + a11 + a12 + a13 + a14
end;

var
  f2: TF2; f3: TF3; d2: TD2; mixed: TMixed; b3: TB3; i3: TI3; l3: TL3;

begin
  print_int(c_nine(1, 2, 3, 4, 5, 6, 7, 8, 9));
  // CHECK:      1 2 3 4 5 6 7 8 9
  // CHECK-NEXT: 91

  f2.x := 1.25; f2.y := -2.5;
  f2 := c_f2(f2, 33);
  print_part(Trunc(f2.x * 1000)); print_part(Trunc(f2.y * 1000)); print_char(#10);
  // CHECK-NEXT: 1250 -2500 33
  // CHECK-NEXT: -5000 2500

  f3.a := 0.5; f3.b := 1.5; f3.c := 2.5;
  f3 := c_f3(f3, 44);
  print_part(Trunc(f3.a * 1000)); print_part(Trunc(f3.b * 1000)); print_part(Trunc(f3.c * 1000)); print_char(#10);
  // CHECK-NEXT: 500 1500 2500 44
  // CHECK-NEXT: 2500 1500 500

  d2.a := 3.25; d2.b := 4.75;
  d2 := c_d2(d2, 0.5);
  print_part(Trunc(d2.a * 1000)); print_part(Trunc(d2.b * 1000)); print_char(#10);
  // CHECK-NEXT: 3250 4750 500
  // CHECK-NEXT: 3750 4250

  mixed.a := 123456789012; mixed.b := -0.75;
  mixed := c_mixed(mixed, 55);
  print_part(mixed.a); print_part(Trunc(mixed.b * 1000)); print_char(#10);
  // CHECK-NEXT: 123456789012 -750 55
  // CHECK-NEXT: 123456789013 -1500

  b3.a := 1; b3.b := 2; b3.c := 250;
  i3.a := -1; i3.b := 100000; i3.c := -300;
  print_int(c_small(b3, i3, 66));
  // CHECK-NEXT: 1 2 250 -1 100000 -300 66
  // CHECK-NEXT: 99952

  l3.a := 10; l3.b := 20; l3.c := 30;
  l3 := c_l3(l3, 7);
  print_part(l3.a); print_part(l3.b); print_part(l3.c); print_char(#10);
  // CHECK-NEXT: 10 20 30 7
  // CHECK-NEXT: 30 20 17

  print_double(c_reals(1.5, 2.25, 3, 4.5, -0.25));
  // CHECK-NEXT: 1500 2250 3 4500 -250
  // CHECK-NEXT: 11000

  print_double(c_fourteen(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14.25));
  // CHECK-NEXT: 1000 13000 14250
  // CHECK-NEXT: 105250

  print_double(c_vmix('idid', Int64(1), 2.5, Int64(-3), 4.25));
  // CHECK-NEXT: 1 2500 -3 4250
  // CHECK-NEXT: 4750

  c_calls_pascal
  // CHECK-NEXT: 1 5 8 9
  // CHECK-NEXT: 936
  // CHECK-NEXT: 1500 2500 3500 77
  // CHECK-NEXT: 2500 3500 77000
  // CHECK-NEXT: 10250 20500 125
  // CHECK-NEXT: 2562 30750
  // CHECK-NEXT: 100 200 300 5
  // CHECK-NEXT: 500 1000 1500
  // CHECK-NEXT: -7 1750 9
  // CHECK-NEXT: -63 10750
  // CHECK-NEXT: 1000 13000 14500
  // CHECK-NEXT: 105500
end.
