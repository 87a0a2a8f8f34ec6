// The six comparisons of 64-bit integers, signed and unsigned, on values
// around the boundaries of either 32-bit half, between two variables and
// against constants (low half zero or not, on either side), agree with the
// same comparisons compiled by the C compiler for the same processor.
// REQUIRES: statement-codegen, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: gcc -m32 -O2 -ffreestanding -fno-builtin -fno-pic -fno-stack-protector -c -o c_side.o %{inputs}/compare_64bit.c
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./compare_64bit | FileCheck %s
// CHECK-NOT: mismatch
// CHECK: checked 576
// CHECK-NEXT: 312
program compare_64bit;
{$mode objkzr}
{$I helper.inc}
{$L c_side.o}

function c_compare(a, b: Int64): LongWord; cdecl; external name 'c_compare';
function c_against_constant(a: Int64; k: LongInt): LongWord; cdecl; external name 'c_against_constant';

var
  checked_pairs, checked_constants: LongInt;
  ga, gb: Int64;
  gu, gv: QWord;

function value(i: LongInt): Int64;
begin
  if i = 0 then result := $0
  else if i = 1 then result := $1
  else if i = 2 then result := -$1
  else if i = 3 then result := -$2
  else if i = 4 then result := $7FFFFFFF
  else if i = 5 then result := $80000000
  else if i = 6 then result := $FFFFFFFF
  else if i = 7 then result := $100000000
  else if i = 8 then result := $100000001
  else if i = 9 then result := $1FFFFFFFF
  else if i = 10 then result := -$100000000
  else if i = 11 then result := -$FFFFFFFF
  else if i = 12 then result := -$80000000
  else if i = 13 then result := -$80000001
  else if i = 14 then result := $7FFFFFFF00000000
  else if i = 15 then result := $7FFFFFFFFFFFFFFF
  else if i = 16 then result := (-9223372036854775807 - 1)
  else if i = 17 then result := -$7FFFFFFFFFFFFFFF
  else if i = 18 then result := -$7FFFFFFF00000001
  else if i = 19 then result := $500000000
  else if i = 20 then result := $4FFFFFFFF
  else if i = 21 then result := $500000001
  else if i = 22 then result := -$80000000
  else if i = 23 then result := -$7FFFFFFF80000000
  else result := 0
end;

// Bits 0-5: a op b signed; 6-11: the same unsigned; the operands are
// parameters (registers or the stack) on the left and globals (memory) on
// the right for the unsigned half.
function compare(a, b: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < b then r := r + 1;
  if a <= b then r := r + 2;
  if a > b then r := r + 4;
  if a >= b then r := r + 8;
  if a = b then r := r + 16;
  if a <> b then r := r + 32;
  if gu < gv then r := r + 64;
  if gu <= gv then r := r + 128;
  if gu > gv then r := r + 256;
  if gu >= gv then r := r + 512;
  if gu = gv then r := r + 1024;
  if gu <> gv then r := r + 2048;
  result := r
end;

function against_0(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $0 then r := r + 1;
  if a <= $0 then r := r + 2;
  if a > $0 then r := r + 4;
  if a >= $0 then r := r + 8;
  if a = $0 then r := r + 16;
  if a <> $0 then r := r + 32;
  if $0 < ga then r := r + 64;
  if $0 <= ga then r := r + 128;
  if $0 > ga then r := r + 256;
  if $0 >= ga then r := r + 512;
  if $0 = ga then r := r + 1024;
  if $0 <> ga then r := r + 2048;
  if gu < QWord($0) then r := r + 4096;
  if gu <= QWord($0) then r := r + 8192;
  if gu > QWord($0) then r := r + 16384;
  if gu >= QWord($0) then r := r + 32768;
  if gu = QWord($0) then r := r + 65536;
  if gu <> QWord($0) then r := r + 131072;
  if QWord($0) < gu then r := r + 262144;
  if QWord($0) <= gu then r := r + 524288;
  if QWord($0) > gu then r := r + 1048576;
  if QWord($0) >= gu then r := r + 2097152;
  if QWord($0) = gu then r := r + 4194304;
  if QWord($0) <> gu then r := r + 8388608;
  result := r
end;

function against_1(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $1 then r := r + 1;
  if a <= $1 then r := r + 2;
  if a > $1 then r := r + 4;
  if a >= $1 then r := r + 8;
  if a = $1 then r := r + 16;
  if a <> $1 then r := r + 32;
  if $1 < ga then r := r + 64;
  if $1 <= ga then r := r + 128;
  if $1 > ga then r := r + 256;
  if $1 >= ga then r := r + 512;
  if $1 = ga then r := r + 1024;
  if $1 <> ga then r := r + 2048;
  if gu < QWord($1) then r := r + 4096;
  if gu <= QWord($1) then r := r + 8192;
  if gu > QWord($1) then r := r + 16384;
  if gu >= QWord($1) then r := r + 32768;
  if gu = QWord($1) then r := r + 65536;
  if gu <> QWord($1) then r := r + 131072;
  if QWord($1) < gu then r := r + 262144;
  if QWord($1) <= gu then r := r + 524288;
  if QWord($1) > gu then r := r + 1048576;
  if QWord($1) >= gu then r := r + 2097152;
  if QWord($1) = gu then r := r + 4194304;
  if QWord($1) <> gu then r := r + 8388608;
  result := r
end;

function against_2(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < -$1 then r := r + 1;
  if a <= -$1 then r := r + 2;
  if a > -$1 then r := r + 4;
  if a >= -$1 then r := r + 8;
  if a = -$1 then r := r + 16;
  if a <> -$1 then r := r + 32;
  if -$1 < ga then r := r + 64;
  if -$1 <= ga then r := r + 128;
  if -$1 > ga then r := r + 256;
  if -$1 >= ga then r := r + 512;
  if -$1 = ga then r := r + 1024;
  if -$1 <> ga then r := r + 2048;
  if gu < QWord($FFFFFFFFFFFFFFFF) then r := r + 4096;
  if gu <= QWord($FFFFFFFFFFFFFFFF) then r := r + 8192;
  if gu > QWord($FFFFFFFFFFFFFFFF) then r := r + 16384;
  if gu >= QWord($FFFFFFFFFFFFFFFF) then r := r + 32768;
  if gu = QWord($FFFFFFFFFFFFFFFF) then r := r + 65536;
  if gu <> QWord($FFFFFFFFFFFFFFFF) then r := r + 131072;
  if QWord($FFFFFFFFFFFFFFFF) < gu then r := r + 262144;
  if QWord($FFFFFFFFFFFFFFFF) <= gu then r := r + 524288;
  if QWord($FFFFFFFFFFFFFFFF) > gu then r := r + 1048576;
  if QWord($FFFFFFFFFFFFFFFF) >= gu then r := r + 2097152;
  if QWord($FFFFFFFFFFFFFFFF) = gu then r := r + 4194304;
  if QWord($FFFFFFFFFFFFFFFF) <> gu then r := r + 8388608;
  result := r
end;

function against_3(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $100000000 then r := r + 1;
  if a <= $100000000 then r := r + 2;
  if a > $100000000 then r := r + 4;
  if a >= $100000000 then r := r + 8;
  if a = $100000000 then r := r + 16;
  if a <> $100000000 then r := r + 32;
  if $100000000 < ga then r := r + 64;
  if $100000000 <= ga then r := r + 128;
  if $100000000 > ga then r := r + 256;
  if $100000000 >= ga then r := r + 512;
  if $100000000 = ga then r := r + 1024;
  if $100000000 <> ga then r := r + 2048;
  if gu < QWord($100000000) then r := r + 4096;
  if gu <= QWord($100000000) then r := r + 8192;
  if gu > QWord($100000000) then r := r + 16384;
  if gu >= QWord($100000000) then r := r + 32768;
  if gu = QWord($100000000) then r := r + 65536;
  if gu <> QWord($100000000) then r := r + 131072;
  if QWord($100000000) < gu then r := r + 262144;
  if QWord($100000000) <= gu then r := r + 524288;
  if QWord($100000000) > gu then r := r + 1048576;
  if QWord($100000000) >= gu then r := r + 2097152;
  if QWord($100000000) = gu then r := r + 4194304;
  if QWord($100000000) <> gu then r := r + 8388608;
  result := r
end;

function against_4(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $500000000 then r := r + 1;
  if a <= $500000000 then r := r + 2;
  if a > $500000000 then r := r + 4;
  if a >= $500000000 then r := r + 8;
  if a = $500000000 then r := r + 16;
  if a <> $500000000 then r := r + 32;
  if $500000000 < ga then r := r + 64;
  if $500000000 <= ga then r := r + 128;
  if $500000000 > ga then r := r + 256;
  if $500000000 >= ga then r := r + 512;
  if $500000000 = ga then r := r + 1024;
  if $500000000 <> ga then r := r + 2048;
  if gu < QWord($500000000) then r := r + 4096;
  if gu <= QWord($500000000) then r := r + 8192;
  if gu > QWord($500000000) then r := r + 16384;
  if gu >= QWord($500000000) then r := r + 32768;
  if gu = QWord($500000000) then r := r + 65536;
  if gu <> QWord($500000000) then r := r + 131072;
  if QWord($500000000) < gu then r := r + 262144;
  if QWord($500000000) <= gu then r := r + 524288;
  if QWord($500000000) > gu then r := r + 1048576;
  if QWord($500000000) >= gu then r := r + 2097152;
  if QWord($500000000) = gu then r := r + 4194304;
  if QWord($500000000) <> gu then r := r + 8388608;
  result := r
end;

function against_5(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < -$100000000 then r := r + 1;
  if a <= -$100000000 then r := r + 2;
  if a > -$100000000 then r := r + 4;
  if a >= -$100000000 then r := r + 8;
  if a = -$100000000 then r := r + 16;
  if a <> -$100000000 then r := r + 32;
  if -$100000000 < ga then r := r + 64;
  if -$100000000 <= ga then r := r + 128;
  if -$100000000 > ga then r := r + 256;
  if -$100000000 >= ga then r := r + 512;
  if -$100000000 = ga then r := r + 1024;
  if -$100000000 <> ga then r := r + 2048;
  if gu < QWord($FFFFFFFF00000000) then r := r + 4096;
  if gu <= QWord($FFFFFFFF00000000) then r := r + 8192;
  if gu > QWord($FFFFFFFF00000000) then r := r + 16384;
  if gu >= QWord($FFFFFFFF00000000) then r := r + 32768;
  if gu = QWord($FFFFFFFF00000000) then r := r + 65536;
  if gu <> QWord($FFFFFFFF00000000) then r := r + 131072;
  if QWord($FFFFFFFF00000000) < gu then r := r + 262144;
  if QWord($FFFFFFFF00000000) <= gu then r := r + 524288;
  if QWord($FFFFFFFF00000000) > gu then r := r + 1048576;
  if QWord($FFFFFFFF00000000) >= gu then r := r + 2097152;
  if QWord($FFFFFFFF00000000) = gu then r := r + 4194304;
  if QWord($FFFFFFFF00000000) <> gu then r := r + 8388608;
  result := r
end;

function against_6(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $7FFFFFFF00000000 then r := r + 1;
  if a <= $7FFFFFFF00000000 then r := r + 2;
  if a > $7FFFFFFF00000000 then r := r + 4;
  if a >= $7FFFFFFF00000000 then r := r + 8;
  if a = $7FFFFFFF00000000 then r := r + 16;
  if a <> $7FFFFFFF00000000 then r := r + 32;
  if $7FFFFFFF00000000 < ga then r := r + 64;
  if $7FFFFFFF00000000 <= ga then r := r + 128;
  if $7FFFFFFF00000000 > ga then r := r + 256;
  if $7FFFFFFF00000000 >= ga then r := r + 512;
  if $7FFFFFFF00000000 = ga then r := r + 1024;
  if $7FFFFFFF00000000 <> ga then r := r + 2048;
  if gu < QWord($7FFFFFFF00000000) then r := r + 4096;
  if gu <= QWord($7FFFFFFF00000000) then r := r + 8192;
  if gu > QWord($7FFFFFFF00000000) then r := r + 16384;
  if gu >= QWord($7FFFFFFF00000000) then r := r + 32768;
  if gu = QWord($7FFFFFFF00000000) then r := r + 65536;
  if gu <> QWord($7FFFFFFF00000000) then r := r + 131072;
  if QWord($7FFFFFFF00000000) < gu then r := r + 262144;
  if QWord($7FFFFFFF00000000) <= gu then r := r + 524288;
  if QWord($7FFFFFFF00000000) > gu then r := r + 1048576;
  if QWord($7FFFFFFF00000000) >= gu then r := r + 2097152;
  if QWord($7FFFFFFF00000000) = gu then r := r + 4194304;
  if QWord($7FFFFFFF00000000) <> gu then r := r + 8388608;
  result := r
end;

function against_7(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < (-9223372036854775807 - 1) then r := r + 1;
  if a <= (-9223372036854775807 - 1) then r := r + 2;
  if a > (-9223372036854775807 - 1) then r := r + 4;
  if a >= (-9223372036854775807 - 1) then r := r + 8;
  if a = (-9223372036854775807 - 1) then r := r + 16;
  if a <> (-9223372036854775807 - 1) then r := r + 32;
  if (-9223372036854775807 - 1) < ga then r := r + 64;
  if (-9223372036854775807 - 1) <= ga then r := r + 128;
  if (-9223372036854775807 - 1) > ga then r := r + 256;
  if (-9223372036854775807 - 1) >= ga then r := r + 512;
  if (-9223372036854775807 - 1) = ga then r := r + 1024;
  if (-9223372036854775807 - 1) <> ga then r := r + 2048;
  if gu < QWord($8000000000000000) then r := r + 4096;
  if gu <= QWord($8000000000000000) then r := r + 8192;
  if gu > QWord($8000000000000000) then r := r + 16384;
  if gu >= QWord($8000000000000000) then r := r + 32768;
  if gu = QWord($8000000000000000) then r := r + 65536;
  if gu <> QWord($8000000000000000) then r := r + 131072;
  if QWord($8000000000000000) < gu then r := r + 262144;
  if QWord($8000000000000000) <= gu then r := r + 524288;
  if QWord($8000000000000000) > gu then r := r + 1048576;
  if QWord($8000000000000000) >= gu then r := r + 2097152;
  if QWord($8000000000000000) = gu then r := r + 4194304;
  if QWord($8000000000000000) <> gu then r := r + 8388608;
  result := r
end;

function against_8(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $FFFFFFFF then r := r + 1;
  if a <= $FFFFFFFF then r := r + 2;
  if a > $FFFFFFFF then r := r + 4;
  if a >= $FFFFFFFF then r := r + 8;
  if a = $FFFFFFFF then r := r + 16;
  if a <> $FFFFFFFF then r := r + 32;
  if $FFFFFFFF < ga then r := r + 64;
  if $FFFFFFFF <= ga then r := r + 128;
  if $FFFFFFFF > ga then r := r + 256;
  if $FFFFFFFF >= ga then r := r + 512;
  if $FFFFFFFF = ga then r := r + 1024;
  if $FFFFFFFF <> ga then r := r + 2048;
  if gu < QWord($FFFFFFFF) then r := r + 4096;
  if gu <= QWord($FFFFFFFF) then r := r + 8192;
  if gu > QWord($FFFFFFFF) then r := r + 16384;
  if gu >= QWord($FFFFFFFF) then r := r + 32768;
  if gu = QWord($FFFFFFFF) then r := r + 65536;
  if gu <> QWord($FFFFFFFF) then r := r + 131072;
  if QWord($FFFFFFFF) < gu then r := r + 262144;
  if QWord($FFFFFFFF) <= gu then r := r + 524288;
  if QWord($FFFFFFFF) > gu then r := r + 1048576;
  if QWord($FFFFFFFF) >= gu then r := r + 2097152;
  if QWord($FFFFFFFF) = gu then r := r + 4194304;
  if QWord($FFFFFFFF) <> gu then r := r + 8388608;
  result := r
end;

function against_9(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $80000000 then r := r + 1;
  if a <= $80000000 then r := r + 2;
  if a > $80000000 then r := r + 4;
  if a >= $80000000 then r := r + 8;
  if a = $80000000 then r := r + 16;
  if a <> $80000000 then r := r + 32;
  if $80000000 < ga then r := r + 64;
  if $80000000 <= ga then r := r + 128;
  if $80000000 > ga then r := r + 256;
  if $80000000 >= ga then r := r + 512;
  if $80000000 = ga then r := r + 1024;
  if $80000000 <> ga then r := r + 2048;
  if gu < QWord($80000000) then r := r + 4096;
  if gu <= QWord($80000000) then r := r + 8192;
  if gu > QWord($80000000) then r := r + 16384;
  if gu >= QWord($80000000) then r := r + 32768;
  if gu = QWord($80000000) then r := r + 65536;
  if gu <> QWord($80000000) then r := r + 131072;
  if QWord($80000000) < gu then r := r + 262144;
  if QWord($80000000) <= gu then r := r + 524288;
  if QWord($80000000) > gu then r := r + 1048576;
  if QWord($80000000) >= gu then r := r + 2097152;
  if QWord($80000000) = gu then r := r + 4194304;
  if QWord($80000000) <> gu then r := r + 8388608;
  result := r
end;

function against_10(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $7FFFFFFFFFFFFFFF then r := r + 1;
  if a <= $7FFFFFFFFFFFFFFF then r := r + 2;
  if a > $7FFFFFFFFFFFFFFF then r := r + 4;
  if a >= $7FFFFFFFFFFFFFFF then r := r + 8;
  if a = $7FFFFFFFFFFFFFFF then r := r + 16;
  if a <> $7FFFFFFFFFFFFFFF then r := r + 32;
  if $7FFFFFFFFFFFFFFF < ga then r := r + 64;
  if $7FFFFFFFFFFFFFFF <= ga then r := r + 128;
  if $7FFFFFFFFFFFFFFF > ga then r := r + 256;
  if $7FFFFFFFFFFFFFFF >= ga then r := r + 512;
  if $7FFFFFFFFFFFFFFF = ga then r := r + 1024;
  if $7FFFFFFFFFFFFFFF <> ga then r := r + 2048;
  if gu < QWord($7FFFFFFFFFFFFFFF) then r := r + 4096;
  if gu <= QWord($7FFFFFFFFFFFFFFF) then r := r + 8192;
  if gu > QWord($7FFFFFFFFFFFFFFF) then r := r + 16384;
  if gu >= QWord($7FFFFFFFFFFFFFFF) then r := r + 32768;
  if gu = QWord($7FFFFFFFFFFFFFFF) then r := r + 65536;
  if gu <> QWord($7FFFFFFFFFFFFFFF) then r := r + 131072;
  if QWord($7FFFFFFFFFFFFFFF) < gu then r := r + 262144;
  if QWord($7FFFFFFFFFFFFFFF) <= gu then r := r + 524288;
  if QWord($7FFFFFFFFFFFFFFF) > gu then r := r + 1048576;
  if QWord($7FFFFFFFFFFFFFFF) >= gu then r := r + 2097152;
  if QWord($7FFFFFFFFFFFFFFF) = gu then r := r + 4194304;
  if QWord($7FFFFFFFFFFFFFFF) <> gu then r := r + 8388608;
  result := r
end;

function against_11(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < $100000001 then r := r + 1;
  if a <= $100000001 then r := r + 2;
  if a > $100000001 then r := r + 4;
  if a >= $100000001 then r := r + 8;
  if a = $100000001 then r := r + 16;
  if a <> $100000001 then r := r + 32;
  if $100000001 < ga then r := r + 64;
  if $100000001 <= ga then r := r + 128;
  if $100000001 > ga then r := r + 256;
  if $100000001 >= ga then r := r + 512;
  if $100000001 = ga then r := r + 1024;
  if $100000001 <> ga then r := r + 2048;
  if gu < QWord($100000001) then r := r + 4096;
  if gu <= QWord($100000001) then r := r + 8192;
  if gu > QWord($100000001) then r := r + 16384;
  if gu >= QWord($100000001) then r := r + 32768;
  if gu = QWord($100000001) then r := r + 65536;
  if gu <> QWord($100000001) then r := r + 131072;
  if QWord($100000001) < gu then r := r + 262144;
  if QWord($100000001) <= gu then r := r + 524288;
  if QWord($100000001) > gu then r := r + 1048576;
  if QWord($100000001) >= gu then r := r + 2097152;
  if QWord($100000001) = gu then r := r + 4194304;
  if QWord($100000001) <> gu then r := r + 8388608;
  result := r
end;

function against_12(a: Int64): LongWord;
var
  r: LongWord;
begin
  r := 0;
  if a < -$7FFFFFFF00000000 then r := r + 1;
  if a <= -$7FFFFFFF00000000 then r := r + 2;
  if a > -$7FFFFFFF00000000 then r := r + 4;
  if a >= -$7FFFFFFF00000000 then r := r + 8;
  if a = -$7FFFFFFF00000000 then r := r + 16;
  if a <> -$7FFFFFFF00000000 then r := r + 32;
  if -$7FFFFFFF00000000 < ga then r := r + 64;
  if -$7FFFFFFF00000000 <= ga then r := r + 128;
  if -$7FFFFFFF00000000 > ga then r := r + 256;
  if -$7FFFFFFF00000000 >= ga then r := r + 512;
  if -$7FFFFFFF00000000 = ga then r := r + 1024;
  if -$7FFFFFFF00000000 <> ga then r := r + 2048;
  if gu < QWord($8000000100000000) then r := r + 4096;
  if gu <= QWord($8000000100000000) then r := r + 8192;
  if gu > QWord($8000000100000000) then r := r + 16384;
  if gu >= QWord($8000000100000000) then r := r + 32768;
  if gu = QWord($8000000100000000) then r := r + 65536;
  if gu <> QWord($8000000100000000) then r := r + 131072;
  if QWord($8000000100000000) < gu then r := r + 262144;
  if QWord($8000000100000000) <= gu then r := r + 524288;
  if QWord($8000000100000000) > gu then r := r + 1048576;
  if QWord($8000000100000000) >= gu then r := r + 2097152;
  if QWord($8000000100000000) = gu then r := r + 4194304;
  if QWord($8000000100000000) <> gu then r := r + 8388608;
  result := r
end;

function against(a: Int64; k: LongInt): LongWord;
begin
  if k = 0 then result := against_0(a)
  else if k = 1 then result := against_1(a)
  else if k = 2 then result := against_2(a)
  else if k = 3 then result := against_3(a)
  else if k = 4 then result := against_4(a)
  else if k = 5 then result := against_5(a)
  else if k = 6 then result := against_6(a)
  else if k = 7 then result := against_7(a)
  else if k = 8 then result := against_8(a)
  else if k = 9 then result := against_9(a)
  else if k = 10 then result := against_10(a)
  else if k = 11 then result := against_11(a)
  else if k = 12 then result := against_12(a)
  else result := 0
end;

procedure mismatch(i, j: LongInt; got, wanted: LongWord);
begin
  print_char('m'); print_char('i'); print_char('s'); print_char('m'); print_char('a'); print_char('t');
  print_char('c'); print_char('h'); print_char(' ');
  print_int(i); print_int(j); print_int(got); print_int(wanted)
end;

var
  i, j: LongInt;
  got, wanted: LongWord;
begin
  checked_pairs := 0;
  checked_constants := 0;
  for i := 0 to 23 do begin
    ga := value(i);
    gu := QWord(ga);
    for j := 0 to 23 do begin
      gb := value(j);
      gv := QWord(gb);
      got := compare(ga, gb);
      wanted := c_compare(ga, gb);
      if got <> wanted then mismatch(i, j, got, wanted);
      checked_pairs := checked_pairs + 1
    end;
    for j := 0 to 12 do begin
      got := against(ga, j);
      wanted := c_against_constant(ga, j);
      if got <> wanted then mismatch(i, 100 + j, got, wanted);
      checked_constants := checked_constants + 1
    end
  end;
  print_char('c'); print_char('h'); print_char('e'); print_char('c'); print_char('k'); print_char('e');
  print_char('d'); print_char(' ');
  print_int(checked_pairs);
  print_int(checked_constants)
end.
