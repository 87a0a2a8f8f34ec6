// Intrinsics run: Length of nil strings and dynamic arrays (0, without
// reading below the nil pointer), of a dynamic array (its high index + 1)
// and of a wide string (its characters: the count below the characters is
// pointer-sized here); Pred and Succ; Inc and Dec of ordinals and of a
// pointer to 12-byte records; Include and Exclude; the in-place operations
// with constant counts masked to the variable's width, carrying between
// the halves of a 64-bit variable; rotations (by the constant 70 a 64-bit
// value rotates by 6); arithmetic shifts; bit scans
// of 0 give 255; Abs of the lowest Int64 is itself; Abs, Sqr and Sqrt of
// Single (single precision in the text) and Double; Round to even, Trunc
// towards zero; Get_Frame is the frame pointer; Unaligned reads at any
// address.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./intrinsics | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < intrinsics.s
program intrinsics;
{$mode objkzr}
{$I helper.inc}

type
  PPointer = ^Pointer;
  PInt64 = ^Int64;
  TInt64s = array of Int64;
  TColour = (red, green, blue);
  T12 = record
    a, b, c: LongInt;
  end;
  P12 = ^T12;
  TSmallSet = set of 0..31;
  TByteSet = set of Byte;
  // The headers hold pointer-sized counts, just below the data.
  TStringBlock = record
    codepage, elementsize: Word;
{$ifdef CPU64}
    filler: LongWord;
{$endif}
    refcount, count: SizeInt;
    chars: array[0..7] of Word;
  end;
  TArrayBlock = record
    refcount, high: SizeInt;
    items: array[0..7] of Int64;
  end;

var
  s: AnsiString;
  ws: WideString;
  short: string[20];
  dyn, none: TInt64s;
  sblock, wblock: TStringBlock;
  ablock: TArrayBlock;
  q, n: Int64;
  u: QWord;
  w: LongWord;
  b: Byte;
  c: Char;
  colour: TColour;
  recs: array[0..9] of T12;
  p: P12;
  small: TSmallSet;
  bytes: TByteSet;
  sg: Single;
  d: Double;
  raw: array[0..15] of Byte;

procedure lengths;
begin
  print_int(Length(s));
  print_int(Length(ws));
  print_int(Length(none));
  ablock.refcount := -1;
  ablock.high := 4;
  PPointer(@dyn)^ := @ablock.items;
  print_int(Length(dyn));
  sblock.refcount := -1;
  sblock.count := 6;
  PPointer(@s)^ := @sblock.chars;
  print_int(Length(s));
  wblock.refcount := -1;
  wblock.count := 5;
  PPointer(@ws)^ := @wblock.chars;
  print_int(Length(ws));
  fill_bytes(short, 1, 3);
  print_int(Length(short))
end;

procedure steps;
begin
  q := 10;
  print_int(Pred(q));
  print_int(Succ(q));
  c := 'b';
  print_char(Pred(c));
  print_char(Succ(c));
  print_char(#10);
  colour := green;
  print_int(Ord(Succ(colour)));
  print_int(Ord(Pred(colour)));
  Inc(q);
  Inc(q, 5);
  n := -3;
  Inc(q, n);
  print_int(q);
  Dec(q);
  Dec(q, 20);
  print_int(q);
  b := 255;
  Inc(b);
  print_int(b);
  Inc(colour);
  print_int(Ord(colour));
  p := @recs[1];
  n := 3;
  Inc(p, n);
  print_int(Int64(p) - Int64(@recs[0]));
  Inc(p);
  Dec(p, 2);
  print_int(Int64(p) - Int64(@recs[0]))
end;

// The amount is scaled by the record's size.
procedure advance(var r: P12; by: Int64);
begin
  Inc(r, by)
end;
// ASM-LABEL: {{^}}P$INTRINSICS_$$_ADVANCE$P12$INT64:
// ASM:       #12
// ASM-NEXT:  mul
// ASM:       ret

procedure set_bits;
begin
  small := [];
  Include(small, 0);
  Include(small, 31);
  n := 9;
  Include(small, n);
  print_bytes(small, 4);
  Exclude(small, 0);
  Exclude(small, n);
  print_bytes(small, 4);
  bytes := [];
  Include(bytes, 255);
  n := 130;
  Include(bytes, n);
  Include(bytes, 8);
  Exclude(bytes, 8);
  print_bytes(bytes, 32)
end;

procedure in_place;
begin
  q := $0123456789ABCDEF;
  AndAssign(q, $00FF00FF00FF00FF);
  print_int(q);
  OrAssign(q, $7000000000000000);
  print_int(q);
  XorAssign(q, -1);
  print_int(q);
  NegAssign(q);
  print_int(q);
  NotAssign(q);
  print_int(q);
  q := -64;
  SarAssign(q, 3);
  print_int(q);
  ShlAssign(q, 66);
  print_int(q);
  ShrAssign(q, 60);
  print_int(q);
  RolAssign(q, 62);
  print_int(q);
  RorAssign(q, 127);
  print_int(q);
  q := 7;
  n := 5;
  ShlAssign(q, n);
  print_int(q);
  n := -9;
  AndAssign(q, n);
  print_int(q);
  w := $80000001;
  RolAssign(w, 33);
  print_int(w);
  b := 5;
  NotAssign(b);
  print_int(b)
end;

procedure bit_operations;
begin
  u := $0123456789ABCDEF;
  print_int(Int64(RolQWord(u, 70)));
  print_int(Int64(RorQWord(u, 70)));
  b := 3;
  print_int(Int64(RorQWord(u, b)));
  w := 1;
  print_int(RorDWord(w));
  w := $80000000;
  print_int(RolDWord(w));
  q := -16;
  print_int(SarInt64(q, 2));
  print_int(SarLongInt(-7));
  u := 0;
  print_int(BsfQWord(u));
  print_int(BsrQWord(u));
  w := 0;
  print_int(BsfDWord(w));
  u := 40;
  print_int(BsfQWord(u));
  print_int(BsrQWord(u));
  u := $8000000000000000;
  print_int(BsrQWord(u))
end;

// Carries and borrows between the halves of a 64-bit variable negated in
// place, and its high half in the in-place logic (the local ones may live
// in registers); rotations by variable counts of 36, 64 and
// 0; bit scans that find their bit in the other half.
procedure across_halves;
var
  r: Int64;
  v: QWord;
  k: Byte;
begin
  r := -2;
  NegAssign(r);
  print_int(r);
  r := $100000000;
  NegAssign(r);
  print_int(r);
  NotAssign(r);
  print_int(r);
  n := $100000001;
  r := n;
  AndAssign(r, $1FFFFFFFF);
  XorAssign(r, n);
  OrAssign(r, n);
  print_int(r);
  q := $100000000;
  NegAssign(q);
  print_int(q);
  v := $0123456789ABCDEF;
  k := 36;
  print_int(Int64(RolQWord(v, k)));
  print_int(Int64(RorQWord(v, k)));
  k := 64;
  print_int(Int64(RolQWord(v, k)));
  k := 0;
  print_int(Int64(RorQWord(v, k)));
  v := $100000000;
  print_int(BsfQWord(v));
  print_int(BsrQWord(v));
  v := $100000001;
  print_int(BsfQWord(v));
  print_int(BsrQWord(v))
end;

procedure absolutes;
begin
  q := Low(Int64);
  print_int(Abs(q));
  q := -5;
  print_int(Abs(q));
  q := 7;
  print_int(Abs(q));
  sg := -2.5;
  d := Abs(sg);
  print_double(d);
  sg := 2;
  d := Sqrt(sg);
  print_double(d);
  sg := 1.5;
  d := Sqr(sg);
  print_double(d);
  d := -0.125;
  print_double(Abs(d));
  d := 2;
  print_double(Sqrt(d));
  d := -1.5;
  print_double(Sqr(d))
end;

procedure single_root(x: Single);
begin
  sg := Sqrt(x)
end;
// ASM-LABEL: {{^}}P$INTRINSICS_$$_SINGLE_ROOT$SINGLE:
// ASM:       fsqrt s{{[0-9]+}},s{{[0-9]+}}
// ASM:       ret

procedure roundings;
begin
  d := 2.5;
  print_int(Round(d));
  d := 3.5;
  print_int(Round(d));
  d := -2.5;
  print_int(Round(d));
  d := 2.7;
  print_int(Round(d));
  d := -2.7;
  print_int(Trunc(d));
  d := 2.7;
  print_int(Trunc(d))
end;

procedure frames;
begin
  if Get_Frame = frame_pointer then print_int(1) else print_int(0)
end;
// ASM-LABEL: {{^}}P$INTRINSICS_$$_FRAMES:
// ASM:       bl frame_pointer
// ASM-NEXT:  cmp x29,x0

procedure unaligned_reads;
var k: Int64;
begin
  fill_bytes(raw, 16, 1);
  for k := 1 to 3 do print_int(Unaligned(PInt64(@raw[k])^));
  PInt64(@raw[5])^ := -2;
  print_bytes(raw, 16)
end;

begin
  lengths;
  // CHECK:      0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 5
  // CHECK-NEXT: 6
  // CHECK-NEXT: 5
  // CHECK-NEXT: 3
  steps;
  // CHECK-NEXT: 9
  // CHECK-NEXT: 11
  // CHECK-NEXT: ac
  // CHECK-NEXT: 2
  // CHECK-NEXT: 0
  // CHECK-NEXT: 13
  // CHECK-NEXT: -8
  // CHECK-NEXT: 0
  // CHECK-NEXT: 2
  // CHECK-NEXT: 48
  // CHECK-NEXT: 36
  p := @recs[2];
  advance(p, 5);
  print_int(Int64(p) - Int64(@recs[0]));
  // CHECK-NEXT: 84
  set_bits;
  // CHECK-NEXT: 1 2 0 128
  // CHECK-NEXT: 0 0 0 128
  // CHECK-NEXT: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 128
  in_place;
  // CHECK-NEXT: 9852066577711343
  // CHECK-NEXT: 8080302598825640175
  // CHECK-NEXT: -8080302598825640176
  // CHECK-NEXT: 8080302598825640176
  // CHECK-NEXT: -8080302598825640177
  // CHECK-NEXT: -8
  // CHECK-NEXT: -32
  // CHECK-NEXT: 15
  // CHECK-NEXT: -4611686018427387901
  // CHECK-NEXT: -9223372036854775801
  // CHECK-NEXT: 224
  // CHECK-NEXT: 224
  // CHECK-NEXT: 3
  // CHECK-NEXT: 250
  bit_operations;
  // CHECK-NEXT: 5247073869855161280
  // CHECK-NEXT: -4898635370685092041
  // CHECK-NEXT: -2295594818061633091
  // CHECK-NEXT: 2147483648
  // CHECK-NEXT: 1
  // CHECK-NEXT: -4
  // CHECK-NEXT: -4
  // CHECK-NEXT: 255
  // CHECK-NEXT: 255
  // CHECK-NEXT: 255
  // CHECK-NEXT: 3
  // CHECK-NEXT: 5
  // CHECK-NEXT: 63
  across_halves;
  // CHECK-NEXT: 2
  // CHECK-NEXT: -4294967296
  // CHECK-NEXT: 4294967295
  // CHECK-NEXT: 4294967297
  // CHECK-NEXT: -4294967296
  // CHECK-NEXT: -7296712173568108936
  // CHECK-NEXT: 8690466096661279830
  // CHECK-NEXT: 81985529216486895
  // CHECK-NEXT: 81985529216486895
  // CHECK-NEXT: 32
  // CHECK-NEXT: 32
  // CHECK-NEXT: 0
  // CHECK-NEXT: 32
  absolutes;
  // CHECK-NEXT: -9223372036854775808
  // CHECK-NEXT: 5
  // CHECK-NEXT: 7
  // CHECK-NEXT: 2500
  // CHECK-NEXT: 1414
  // CHECK-NEXT: 2250
  // CHECK-NEXT: 125
  // CHECK-NEXT: 1414
  // CHECK-NEXT: 2250
  single_root(0.25);
  d := sg;
  print_double(d);
  // CHECK-NEXT: 500
  roundings;
  // CHECK-NEXT: 2
  // CHECK-NEXT: 4
  // CHECK-NEXT: -2
  // CHECK-NEXT: 3
  // CHECK-NEXT: -2
  // CHECK-NEXT: 2
  frames;
  // CHECK-NEXT: 1
  unaligned_reads
  // Bytes 2 to 9, 3 to 10 and 4 to 11, lowest first.
  // CHECK-NEXT: 650777868590383874
  // CHECK-NEXT: 723118041428460547
  // CHECK-NEXT: 795458214266537220
  // CHECK-NEXT: 1 2 3 4 5 254 255 255 255 255 255 255 255 14 15 16
end.
