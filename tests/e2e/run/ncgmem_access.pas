// Addresses, dereferences, fields and indexing run: pointers into arrays
// and records, a constant added to a pointer folded into the load, fields of
// records held in registers, variables of routines two levels up, element
// offsets from the array's low bound, arrays of 12-byte records, open arrays,
// and bit-packed arrays whose elements straddle their load units (those of
// 33-bit elements are in packed_arrays_wide.pas).
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t/plain %t/folded && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t/plain -FE%t/plain -al %s
// RUN: %run ./plain/ncgmem_access | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < plain/ncgmem_access.s
// RUN: %qxc -O1 -Fu%{inputs:units} -Fi%{inputs} -FU%t/folded -FE%t/folded -al %s
// RUN: %run ./folded/ncgmem_access | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=FOLDED %s < folded/ncgmem_access.s
program ncgmem_access;
{$mode objkzr}
{$I helper.inc}

type
  PByte = ^Byte;
  TPair = record x, y: LongInt; end;
  T12 = record a, b, c: LongInt; end;
  P12 = ^T12;
  TLongs = array[2..9] of LongInt;
  T1 = 0..1;
  T3 = 0..7;
  T5 = 0..31;
  T7 = 0..127;
  T13 = 0..8191;
  T17 = 0..131071;

var
  bytes: array[0..9] of Byte;
  p: PByte;
  longs: TLongs;
  wide: array[0..9] of Int64;
  recs: array[1..4] of T12;
  r12: P12;
  pair: TPair;
  i: LongInt;
  j: Int64;
  b1: bitpacked array[0..40] of T1;
  b3: bitpacked array[1..40] of T3;
  b5: bitpacked array[0..40] of T5;
  b7: bitpacked array[0..40] of T7;
  b13: bitpacked array[0..40] of T13;
  b17: bitpacked array[0..40] of T17;
  ok: Boolean;

// The second field of a record passed in a register, read from there.
function second_of(r: TPair): LongInt;
begin
  second_of := r.y
end;

function sum_open(const a: array of LongInt): Int64;
var
  k: LongInt;
  t: Int64;
begin
  t := 0;
  k := 0;
  while k <= High(a) do begin
    t := t + a[k];
    k := k + 1
  end;
  sum_open := t
end;

procedure outer(base: Int64);
var
  total: Int64;

  procedure middle;

    procedure inner;
    begin
      // Read and written two frames up.
      total := total + base
    end;

  begin
    inner;
    inner
  end;

begin
  total := 1;
  middle;
  print_int(total)
end;

function element5(const a: TLongs): LongInt;
begin
  element5 := a[5]
end;

function next_of(k: Int64): Int64;
begin
  next_of := wide[k + 1]
end;

begin
  i := 0;
  while i <= 9 do begin
    bytes[i] := i * 3;
    wide[i] := i * 1000;
    i := i + 1
  end;
  p := @bytes[0];
  print_int((p + 4)^);
  // CHECK: 12
  p := @bytes[2];
  p^ := 99;
  print_int(bytes[2]);
  // CHECK-NEXT: 99

  i := 2;
  while i <= 9 do begin
    longs[i] := i * 11;
    i := i + 1
  end;
  print_int(element5(longs));
  // CHECK-NEXT: 55
  j := 7;
  print_int(wide[j]);
  // CHECK-NEXT: 7000
  print_int(next_of(3));
  // CHECK-NEXT: 4000

  i := 1;
  while i <= 4 do begin
    recs[i].a := i;
    recs[i].b := i * 10;
    recs[i].c := i * 100;
    i := i + 1
  end;
  i := 3;
  print_int(recs[i].b);
  // CHECK-NEXT: 30
  r12 := @recs[1];
  r12 := r12 + 2;
  print_int(r12^.c);
  // CHECK-NEXT: 300
  print_int(sum_open(longs));
  // CHECK-NEXT: 484

  pair.x := 5;
  pair.y := 6;
  print_int(second_of(pair));
  // CHECK-NEXT: 6
  outer(20);
  // CHECK-NEXT: 41

  // Every element written, then every one read back.
  ok := true;
  j := 0;
  while j <= 40 do begin
    b1[j] := j mod 2;
    b3[j mod 40 + 1] := (j * 5 + 1) mod 8;
    b5[j] := (j * 7 + 3) mod 32;
    b7[j] := (j * 37 + 5) mod 128;
    b13[j] := (j * 997 + 11) mod 8192;
    b17[j] := (j * 12345 + 17) mod 131072;
    j := j + 1
  end;
  j := 0;
  while j <= 40 do begin
    if b1[j] <> j mod 2 then ok := false;
    if (j >= 1) and (b3[j mod 40 + 1] <> (j * 5 + 1) mod 8) then ok := false;
    if b5[j] <> (j * 7 + 3) mod 32 then ok := false;
    if b7[j] <> (j * 37 + 5) mod 128 then ok := false;
    if b13[j] <> (j * 997 + 11) mod 8192 then ok := false;
    if b17[j] <> (j * 12345 + 17) mod 131072 then ok := false;
    j := j + 1
  end;
  if ok then print_int(1) else print_int(0);
  // CHECK-NEXT: 1
  print_int(b3[1]);
  // CHECK-NEXT: 1
  print_int(b17[40]);
  // CHECK-NEXT: 100601
end.

// Routines come first in the text, then the main program.
// Two levels up: the own "parentfp" gives the middle routine's frame, whose
// "parentfp" gives the outer one's, in the same register.
// ASM-LABEL: total := total + base
// ASM-NEXT:  ldr x[[FRAME:[0-9]+]],[sp]
// ASM-NEXT:  ldur x[[FRAME]],[x[[FRAME]], #-{{[0-9]+}}]
// Element 5 of an array from 2 on lies 12 bytes into it.
// ASM-LABEL: element5 := a[5]
// ASM:       ldr{{s?w?}} {{[wx]}}{{[0-9]+}},[x{{[0-9]+}}, #12]
// Without -O1 the index k + 1 is computed first.
// ASM-LABEL: next_of := wide[k + 1]
// ASM:       add x
// ASM:       lsl #3
// The constant displacement is part of the load; no addition precedes it.
// ASM-LABEL: print_int((p + 4)^);
// ASM-NOT:   add x{{[0-9]+}},x{{[0-9]+}},#4
// ASM:       ldrb w{{[0-9]+}},[x{{[0-9]+}}, #4]
// ASM-LABEL: print_int(wide[j]);
// ASM:       ldr x{{[0-9]+}},[x{{[0-9]+}}, x{{[0-9]+}}, lsl #3]
// With -O1 the 1 becomes 8 bytes of the offset.
// FOLDED-LABEL: next_of := wide[k + 1]
// FOLDED-NOT:   add x{{[0-9]+}},x{{[0-9]+}},#1
// FOLDED:       #8]
