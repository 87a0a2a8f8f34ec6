// Indexing runs: a static array with a low bound of 2 reaches element 5 at
// offset 12 without arithmetic; 8-byte elements are scaled in the address
// by a 64-bit index and by a sign-extended 32-bit one; 12-byte records are
// indexed by multiplication; open arrays, dynamic arrays and the characters
// of ansi and wide strings (from index 1, or 0 under zero-based strings)
// are read; at -O1 the constant of `a[i + 1]` becomes part of the offset.
// Under -OoSTRENGTH the product i * 3 of the Int64 loop becomes a running
// sum, which Inc steps across zero (its high word too in qxc386).
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./indexing | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefixes=ASM,O0 %s < indexing.s
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a -O1 %s
// RUN: %run ./indexing | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefixes=ASM,O1 %s < indexing.s
program indexing;
{$mode objkzr}
{$I helper.inc}

type
  PPointer = ^Pointer;
  TInt64s = array of Int64;
  TFrom2 = array[2..9] of LongInt;
  TWords = array[0..9] of Int64;
  TSigned = array[-4..5] of Int64;
  T12 = record
    a, b, c: LongInt;
  end;
  TTriples = array[-1..4] of T12;
  // What a reference-counted string or a dynamic array points into: the
  // header fields below the first character or element.
  TStringBlock = record
    codepage, elementsize: Word;
    filler: LongWord;
    refcount, count: Int64;
    chars: array[0..15] of Char;
  end;
  TWideBlock = record
    codepage, elementsize: Word;
    filler: LongWord;
    refcount, count: Int64;
    chars: array[0..7] of Word;
  end;
  TArrayBlock = record
    refcount, high: Int64;
    items: array[0..5] of Int64;
  end;

var
  from2: TFrom2;
  words: TWords;
  signed: TSigned;
  triples: TTriples;
  sblock: TStringBlock;
  wblock: TWideBlock;
  ablock: TArrayBlock;
  s: AnsiString;
  ws: WideString;
  dyn: TInt64s;
  i: Int64;
  j: LongInt;

function fifth(var a: TFrom2): LongInt;
begin
  fifth := a[5]
end;
// ASM-LABEL: {{^}}P$INDEXING_$$_FIFTH$TFROM2$$LONGINT:
// ASM-NOT:   add
// ASM:       ldr w{{[0-9]+}},[x{{[0-9]+}}, #12]
// ASM-NOT:   add
// ASM:       ret

function by_int64(var a: TWords; i: Int64): Int64;
begin
  by_int64 := a[i]
end;
// ASM-LABEL: {{^}}P$INDEXING_$$_BY_INT64$TWORDS$INT64$$INT64:
// ASM-NOT:   mul
// ASM:       ldr x{{[0-9]+}},[x{{[0-9]+}}, x{{[0-9]+}}, lsl #3]
// ASM:       ret

function ident(i: LongInt): LongInt;
begin
  ident := i
end;

// A LongInt in a register is sign-extended by the address computation.
function by_longint(var a: TSigned; i: LongInt): Int64;
begin
  by_longint := a[ident(i)]
end;
// ASM-LABEL: {{^}}P$INDEXING_$$_BY_LONGINT$TSIGNED$LONGINT$$INT64:
// ASM-NOT:   mul
// ASM:       w{{[0-9]+}}{{, ?}}sxtw #3
// ASM:       ret

// Without optimisation the index is computed; at -O1 the 1 is folded into
// the offset and the variable alone indexes.
function next_of(var a: TWords; i: Int64): Int64;
begin
  next_of := a[i + 1]
end;
// ASM-LABEL: {{^}}P$INDEXING_$$_NEXT_OF$TWORDS$INT64$$INT64:
// O0:        add x{{[0-9]+}},x{{[0-9]+}},#1{{$}}
// O1-NOT:    #1{{$}}
// ASM:       lsl #3
// O1-NOT:    #1{{$}}
// ASM:       ret

// The index is multiplied by the size, 12, which no address can scale by.
function triple_b(var a: TTriples; i: Int64): LongInt;
begin
  triple_b := a[i].b
end;
// ASM-LABEL: {{^}}P$INDEXING_$$_TRIPLE_B$TTRIPLES$INT64$$LONGINT:
// ASM:       #12
// ASM:       mul
// ASM:       ret

function open_sum(const a: array of Int64): Int64;
var k: Int64;
begin
  open_sum := 0;
  for k := 0 to High(a) do open_sum := open_sum + a[k] * (k + 1)
end;

function dyn_at(const d: TInt64s; k: Int64): Int64;
begin
  dyn_at := d[k]
end;

procedure print_chars(const t: AnsiString; count: Int64);
var k: Int64;
begin
  for k := 1 to count do print_char(t[k]);
  print_char(#10)
end;

{$zerobasedstrings on}
procedure print_chars_from0(const t: AnsiString; count: Int64);
var k: Int64;
begin
  for k := 0 to count - 1 do print_char(t[k]);
  print_char(#10)
end;
{$zerobasedstrings off}

begin
  for j := 2 to 9 do from2[j] := j * 100;
  print_int(fifth(from2));
  // CHECK:      500

  for i := 0 to 9 do words[i] := i * i;
  for i := -4 to 5 do signed[i] := i * 3;
  print_int(by_int64(words, 7));
  print_int(by_longint(signed, -3));
  print_int(by_longint(signed, 5));
  print_int(next_of(words, 2));
  // CHECK-NEXT: 49
  // CHECK-NEXT: -9
  // CHECK-NEXT: 15
  // CHECK-NEXT: 9

  for i := -1 to 4 do
  begin
    triples[i].a := i;
    triples[i].b := i * 10;
    triples[i].c := i * 100
  end;
  print_int(triple_b(triples, -1));
  print_int(triple_b(triples, 4));
  print_int(triples[2].c);
  print_bytes(triples[0], 12);
  // CHECK-NEXT: -10
  // CHECK-NEXT: 40
  // CHECK-NEXT: 200
  // CHECK-NEXT: 0 0 0 0 0 0 0 0 0 0 0 0

  // Element k counts k + 1 times: 1*0 + 2*1 + ... + 10*81.
  print_int(open_sum(words));
  print_int(open_sum(words[3]));
  // CHECK-NEXT: 2310
  // CHECK-NEXT: 9

  // A dynamic array of four elements, made by hand.
  ablock.refcount := -1;
  ablock.high := 3;
  for i := 0 to 5 do ablock.items[i] := 1000 + i;
  PPointer(@dyn)^ := @ablock.items;
  print_int(dyn[0]);
  print_int(dyn[3]);
  i := 2;
  print_int(dyn[i]);
  dyn[i] := -5;
  print_int(ablock.items[2]);
  print_int(dyn_at(dyn, 1));
  // CHECK-NEXT: 1000
  // CHECK-NEXT: 1003
  // CHECK-NEXT: 1002
  // CHECK-NEXT: -5
  // CHECK-NEXT: 1001

  sblock.refcount := -1;
  sblock.count := 5;
  fill_bytes(sblock.chars, 5, Ord('a'));
  PPointer(@s)^ := @sblock.chars;
  print_char(s[1]);
  print_char(s[5]);
  print_char(#10);
  print_chars(s, 5);
  print_chars_from0(s, 5);
  // CHECK-NEXT: ae
  // CHECK-NEXT: abcde
  // CHECK-NEXT: abcde

  wblock.refcount := -1;
  wblock.count := 3;
  wblock.chars[0] := 300;
  wblock.chars[1] := 65;
  wblock.chars[2] := 1000;
  PPointer(@ws)^ := @wblock.chars;
  print_int(Ord(ws[1]));
  print_int(Ord(ws[3]));
  i := 2;
  print_int(Ord(ws[i]))
  // CHECK-NEXT: 300
  // CHECK-NEXT: 1000
  // CHECK-NEXT: 65
end.
