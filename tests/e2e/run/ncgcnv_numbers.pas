// Conversions between integers of every width and to and from reals, from
// memory and from registers: each integer width widens the way its
// signedness says before the convert instruction, a narrowing cast of a
// variable reads its low bytes at the variable's own address, and a value in
// a 64-bit register keeps or extends its low part.
// qxc386 does not return reals on the x87 stack from its routines yet (the
// result of `half`).
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s prog.pas
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a prog.pas
// RUN: %run ./prog | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} %s --check-prefix=ASM --input-file=prog.s
program prog;
{$mode objkzr}
{$I helper.inc}

var
  u8: Byte; s8: ShortInt; u16: Word; s16: SmallInt; u32: LongWord; s32: LongInt; u64: QWord; s64: Int64;
  d: Double; s: Single;

function half(v: Double): Single;
begin
  half := v
end;

begin
  u8 := 255; s8 := -128; u16 := 65535; s16 := -32768; u32 := 4000000000; s32 := -2147483647;
  u64 := 123456789; s64 := -987654321;
  // ASM-LABEL: main:
  // ASM: ld{{u?}}rb w{{[0-9]+}},
  // ASM: ucvtf d{{[0-9]+}},w
  d := u8; print_double(d);
  // CHECK: 255000
  // ASM: ld{{u?}}rsb w{{[0-9]+}},
  // ASM: scvtf d{{[0-9]+}},w
  d := s8; print_double(d);
  // CHECK-NEXT: -128000
  // ASM: ucvtf d{{[0-9]+}},w
  d := u16; print_double(d);
  // CHECK-NEXT: 65535000
  // ASM: scvtf d{{[0-9]+}},w
  d := s16; print_double(d);
  // CHECK-NEXT: -32768000
  // ASM: ucvtf d{{[0-9]+}},w
  d := u32; print_double(d);
  // CHECK-NEXT: 4000000000000
  // ASM: scvtf d{{[0-9]+}},w
  d := s32; print_double(d);
  // CHECK-NEXT: -2147483647000
  // ASM: ucvtf d{{[0-9]+}},x
  d := u64; print_double(d);
  // CHECK-NEXT: 123456789000
  // ASM: scvtf d{{[0-9]+}},x
  d := s64; print_double(d);
  // CHECK-NEXT: -987654321000
  // A call's result is already in a register.
  d := add(-2, -3); print_double(d);
  // CHECK-NEXT: -5000
  // Single and Double both ways, in memory and in registers: 0.1 is not a
  // single, 0.5 is.
  d := 0.1; s := d; d := s; print_double(d);
  // CHECK-NEXT: 100
  d := half(0.5); print_double(d);
  // CHECK-NEXT: 500
  s := -1.25; d := s; print_double(d);
  // CHECK-NEXT: -1250

  // Narrowing a variable reads its first bytes in place.
  s64 := $1234567890ABCDEF;
  // ASM: movk x{{[0-9]+}},#4660,lsl #48
  // ASM: st{{u?}}r x{{[0-9]+}},[x
  // ASM-NEXT: adrp [[R8:x[0-9]+]],U_$P$PROG_$$_S64
  // ASM-NEXT: ldrb w{{[0-9]+}},{{\[}}[[R8]], :lo12:U_$P$PROG_$$_S64{{\]}}
  u8 := Byte(s64); print_int(u8);
  // CHECK-NEXT: 239
  s8 := ShortInt(s64); print_int(s8);
  // CHECK-NEXT: -17
  u16 := Word(s64); print_int(u16);
  // CHECK-NEXT: 52719
  s32 := LongInt(s64); print_int(s32);
  // CHECK-NEXT: -1867788817
  u32 := LongWord(s64); print_int(u32);
  // CHECK-NEXT: 2427178479
  // Same size, other signedness.
  u16 := 65535; s16 := SmallInt(u16); print_int(s16);
  // CHECK-NEXT: -1
  s32 := -1; u32 := LongWord(s32); print_int(u32);
  // CHECK-NEXT: 4294967295
  // Widening extends by the source's signedness.
  s8 := -3; s64 := s8; print_int(s64);
  // CHECK-NEXT: -3
  u8 := 200; s64 := u8; print_int(s64);
  // CHECK-NEXT: 200
  u32 := 4000000000; s64 := u32; print_int(s64);
  // CHECK-NEXT: 4000000000
  s16 := -300; s32 := s16; print_int(s32);
  // CHECK-NEXT: -300

  // From a 64-bit register: narrowing keeps the low part, also when it
  // then widens again with the other signedness.
  print_int(Byte(add(300, 0)));
  // CHECK-NEXT: 44
  print_int(ShortInt(add(255, 0)));
  // CHECK-NEXT: -1
  print_int(LongInt(add($100000000, -5)));
  // CHECK-NEXT: -5
  print_int(LongWord(add(-1, 0)));
  // CHECK-NEXT: 4294967295
  print_int(SmallInt(Word(add(65535, 0))));
  // CHECK-NEXT: -1
  print_int(QWord(add(-7, 0)));
  // CHECK-NEXT: -7
  // A 16-bit part of a 64-bit register, widened again to 32 and 64 bits.
  print_int(SmallInt(add($18000, 0)));
  // CHECK-NEXT: -32768
  s32 := SmallInt(add($12348000, 0)); print_int(s32);
  // CHECK-NEXT: -32768
  u32 := Word(add($12345678, 0)); print_int(u32);
  // CHECK-NEXT: 22136
  print_int(LongInt(add($180000000, 0)));
  // CHECK-NEXT: -2147483648
end.
