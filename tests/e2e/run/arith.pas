// Integer arithmetic run: + - * div mod on operands of every width from 8
// to 64 bits, signed and unsigned, the results kept in the operands' type;
// signed division truncates towards zero; shift counts wrap at the
// operation's width; a product of two 32-bit operands into 64 bits.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./arith | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < arith.s
program arith;
{$mode objkzr}
{$I helper.inc}

var
  wide: Int64;
  uwide: QWord;

procedure table_shortint(a, b: ShortInt);
var r: ShortInt;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

procedure table_byte(a, b: Byte);
var r: Byte;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

procedure table_smallint(a, b: SmallInt);
var r: SmallInt;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

procedure table_word(a, b: Word);
var r: Word;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

procedure table_longint(a, b: LongInt);
var r: LongInt;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

procedure table_longword(a, b: LongWord);
var r: LongWord;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

procedure table_int64(a, b: Int64);
var r: Int64;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

procedure table_qword(a, b: QWord);
var r: QWord;
begin
  r := a + b; print_part(r);
  r := a - b; print_part(r);
  r := a * b; print_part(r);
  r := a div b; print_part(r);
  r := a mod b; print_part(r);
  print_char(#10)
end;

// A constant divisor needs no test for zero; the remainder is taken from
// the quotient.
procedure div_mod_by_8(a: LongInt);
var q, r: LongInt;
begin
  q := a div 8;
  r := a mod 8;
  print_part(q);
  print_part(r);
  print_char(#10)
end;
// ASM-LABEL: {{^}}P$ARITH_$$_DIV_MOD_BY_8$
// ASM-NOT:   KZR_DIVBYZERO
// ASM:       sdiv
// ASM-NOT:   KZR_DIVBYZERO
// ASM:       sdiv
// ASM-NEXT:  msub
// ASM-NOT:   KZR_DIVBYZERO
// ASM:       ret

procedure shifts(v64: Int64; v32: LongInt; n: LongInt);
var r64: Int64; r32: LongInt;
begin
  r64 := v64 shl n;
  r32 := v32 shl n;
  print_part(r64);
  print_part(r32);
  r64 := v64 shr n;
  r32 := v32 shr n;
  print_part(r64);
  print_part(r32);
  print_char(#10)
end;

procedure mul_signed(a, b: LongInt);
begin
  wide := Int64(a) * Int64(b)
end;
// ASM-LABEL: {{^}}P$ARITH_$$_MUL_SIGNED$
// ASM:       smull
// ASM:       ret

procedure mul_unsigned(a, b: LongWord);
begin
  uwide := QWord(a) * QWord(b)
end;
// ASM-LABEL: {{^}}P$ARITH_$$_MUL_UNSIGNED$
// ASM:       umull
// ASM:       ret

begin
  table_shortint(-100, 7);
  // CHECK: -93 -107 68 -14 -2
  table_shortint(100, -3);
  // CHECK-NEXT: 97 103 -44 -33 1
  table_shortint(-9, 8);
  // CHECK-NEXT: -1 -17 -72 -1 -1
  table_byte(200, 100);
  // CHECK-NEXT: 44 100 32 2 0
  table_byte(5, 9);
  // CHECK-NEXT: 14 252 45 0 5
  table_byte(255, 16);
  // CHECK-NEXT: 15 239 240 15 15
  table_smallint(-30000, 7);
  // CHECK-NEXT: -29993 -30007 -13392 -4285 -5
  table_smallint(30000, -2000);
  // CHECK-NEXT: 28000 32000 30976 -15 0
  table_smallint(-9, 8);
  // CHECK-NEXT: -1 -17 -72 -1 -1
  table_word(60000, 7000);
  // CHECK-NEXT: 1464 53000 45312 8 4000
  table_word(3, 65535);
  // CHECK-NEXT: 2 4 65533 0 3
  table_longint(-2000000000, 7);
  // CHECK-NEXT: -1999999993 -2000000007 -1115098112 -285714285 -5
  table_longint(2000000000, -300000000);
  // CHECK-NEXT: 1700000000 -1994967296 -826015744 -6 200000000
  table_longint(-9, 8);
  // CHECK-NEXT: -1 -17 -72 -1 -1
  table_longword(4000000000, 500000000);
  // CHECK-NEXT: 205032704 3500000000 1321730048 8 0
  table_longword(7, 4294967295);
  // CHECK-NEXT: 6 8 4294967289 0 7
  table_int64(-9000000000000000000, 7);
  // CHECK-NEXT: -8999999999999999993 -9000000000000000007 -7659767778871345152 -1285714285714285714 -2
  table_int64(9000000000000000000, -3000000000);
  // CHECK-NEXT: 8999999997000000000 9000000003000000000 2666827603905609728 -3000000000 0
  table_int64(-9, 8);
  // CHECK-NEXT: -1 -17 -72 -1 -1
  table_qword(18000000000000000000, 3);
  // CHECK-NEXT: -446744073709551613 -446744073709551619 -1340232221128654848 6000000000000000000 0
  table_qword(5, 18446744073709551615);
  // CHECK-NEXT: 4 6 -5 0 5

  div_mod_by_8(-9);
  div_mod_by_8(9);
  div_mod_by_8(-16);
  // CHECK-NEXT: -1 -1
  // CHECK-NEXT: 1 1
  // CHECK-NEXT: -2 0

  // 65 shifts a 64-bit value by 1, 33 a 32-bit one by 1.
  shifts(3, 3, 65);
  shifts(3, 3, 33);
  shifts(-8, -8, 1);
  // CHECK-NEXT: 6 6 1 1
  // CHECK-NEXT: 25769803776 6 0 1
  // CHECK-NEXT: -16 -16 9223372036854775804 2147483644

  mul_signed(-2000000000, 3);
  print_int(wide);
  mul_signed(-2147483648, -2147483648);
  print_int(wide);
  mul_unsigned(4000000000, 3);
  print_int(uwide);
  mul_unsigned(4294967295, 4294967295);
  print_int(uwide)
  // CHECK-NEXT: -6000000000
  // CHECK-NEXT: 4611686018427387904
  // CHECK-NEXT: 12000000000
  // CHECK-NEXT: -8589934591
end.
