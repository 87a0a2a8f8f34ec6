// PopCnt of a byte, a LongWord and a QWord, Abs of a LongInt and an Int64,
// and SarInt64 by constant counts on both sides of 32 agree with C
// (gcc -m32) on the boundaries of the ranges and on pseudo-random operands:
// inline for the 80386 (Abs by a sign mask), the Pentium II (Abs by a
// conditional move) and the Core i (the population-count instruction; the
// QWord count is a call even there).
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t/i386 %t/p2 %t/corei %t/text && cd %t
// RUN: gcc -m32 -O2 -ffreestanding -fno-builtin -fno-stack-protector -fno-pic -c -o bits.o %{inputs}/bit_intrinsics_i386.c
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Cp80386 -Fu%{inputs:units} -Fi%{inputs} -Fu%{inputs} -FU%t/i386 -FE%t/i386 %s
// RUN: %run ./i386/bit_intrinsics | FileCheck %s
// RUN: %qxc -CpPENTIUM2 -Fu%{inputs:units} -Fi%{inputs} -Fu%{inputs} -FU%t/p2 -FE%t/p2 %s
// RUN: %run ./p2/bit_intrinsics | FileCheck %s
// RUN: %qxc -CpCOREI -Fu%{inputs:units} -Fi%{inputs} -Fu%{inputs} -FU%t/corei -FE%t/corei %s
// RUN: %run ./corei/bit_intrinsics | FileCheck %s
// CHECK-NOT: mismatch
// CHECK: checks, 0000000000000000 mismatches
//
// RUN: %{unoptimised} %qxc -Cp80386 -Fu%{inputs:units} -Fi%{inputs} -Fu%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefixes=ASM,NOCMOV --implicit-check-not=cmov %s < text/bit_intrinsics.s
// RUN: %{unoptimised} %qxc -CpPENTIUM2 -Fu%{inputs:units} -Fi%{inputs} -Fu%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefixes=ASM,CMOV %s < text/bit_intrinsics.s
// RUN: %{unoptimised} %qxc -CpCOREI -Fu%{inputs:units} -Fi%{inputs} -Fu%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefixes=ASM,POPCNT %s < text/bit_intrinsics.s
//
// Without the instruction every count is a call.
// NOCMOV-LABEL: check(0, PopCnt(b));
// NOCMOV: call{{.*}}kzr_popcnt_byte
// POPCNT-LABEL: check(0, PopCnt(b));
// POPCNT: popcntw
// POPCNT-LABEL: check(1, PopCnt(d));
// POPCNT: popcntl
// POPCNT-LABEL: check(2, PopCnt(q));
// POPCNT: call{{.*}}kzr_popcnt_qword
//
// NOCMOV-LABEL: check(3, AbsLongInt(l));
// NOCMOV: sarl $31,
// NOCMOV-NEXT: xorl
// NOCMOV-NEXT: subl
// CMOV-LABEL: check(3, AbsLongInt(l));
// CMOV: negl [[NEG:%e[a-z]+]]
// CMOV-NEXT: cmovnsl [[NEG]],
// The pair: the high half spread to a mask, then sub and sbb of it.
// ASM-LABEL: check(4, Abs(x));
// ASM: sarl $31,[[MASK:%e[a-z]+]]
// ASM-NEXT: xorl [[MASK]],
// ASM-NEXT: xorl [[MASK]],
// ASM-NEXT: subl [[MASK]],
// ASM-NEXT: sbbl [[MASK]],
//
// ASM-LABEL: check(6, SarInt64(x, 3));
// ASM: shrdl $3,[[HI3:%e[a-z]+]],
// ASM-NEXT: sarl $3,[[HI3]]
// ASM-LABEL: check(9, SarInt64(x, 40));
// ASM: movl [[HI:%e[a-z]+]],[[LO:%e[a-z]+]]
// ASM-NEXT: sarl $31,[[HI]]
// ASM-NEXT: sarl $8,[[LO]]
// ASM-LABEL: check(10, SarInt64(x, 63));
// ASM: sarl $31,[[HI63:%e[a-z]+]]
// ASM-NEXT: movl [[HI63]],
// ASM-LABEL: report;
program bit_intrinsics;
{$mode objkzr}
{$L bits.o}

uses bit_intrinsics_decls;
{$I helper.inc}

function next_operand: Boolean; external name 'next_operand';
function operand: Int64; external name 'operand';
procedure check(kind: LongInt; got: Int64); external name 'check';
procedure report; external name 'report';

var
  x: Int64; q: QWord; d: LongWord; l: LongInt; b: Byte;
begin
  while next_operand do begin
    x := operand;
    q := QWord(x); d := LongWord(x); l := LongInt(x); b := Byte(x);
    check(0, PopCnt(b));
    check(1, PopCnt(d));
    check(2, PopCnt(q));
    check(3, AbsLongInt(l));
    check(4, Abs(x));
    check(5, SarInt64(x, 1));
    check(6, SarInt64(x, 3));
    check(7, SarInt64(x, 31));
    check(8, SarInt64(x, 32));
    check(9, SarInt64(x, 40));
    check(10, SarInt64(x, 63));
    check(11, SarInt64(x, 64));
  end;
  report;
end.
