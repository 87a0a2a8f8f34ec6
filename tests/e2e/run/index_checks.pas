// Index checks run: under {$R+} every index of a dynamic array, a constant
// one too, and every index of an ansi or wide string is passed with the
// array or string to its run-time check, which ends the process with
// status 201 when the index is out of range (the helper object's checks);
// indexes in range read as usual, and without {$R+} nothing is checked.
// Each failing case is its own build; the output stops where the check
// fires.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./index_checks | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < index_checks.s
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dDYN_PAST %s
// RUN: %run ./index_checks > dyn_past.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < dyn_past.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dDYN_NEGATIVE %s
// RUN: %run ./index_checks > dyn_negative.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < dyn_negative.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dDYN_CONSTANT %s
// RUN: %run ./index_checks > dyn_constant.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < dyn_constant.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dDYN_NIL %s
// RUN: %run ./index_checks > dyn_nil.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < dyn_nil.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dSTR_ZERO %s
// RUN: %run ./index_checks > str_zero.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < str_zero.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dSTR_PAST %s
// RUN: %run ./index_checks > str_past.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < str_past.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dWIDE_PAST %s
// RUN: %run ./index_checks > wide_past.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < wide_past.out
program index_checks;
{$mode objkzr}
{$I helper.inc}

type
  PPointer = ^Pointer;
  TInt64s = array of Int64;
  // The headers hold pointer-sized counts, just below the data.
  TStringBlock = record
    codepage, elementsize: Word;
{$ifdef CPU64}
    filler: LongWord;
{$endif}
    refcount, count: SizeInt;
    chars: array[0..7] of Char;
  end;
  TWideBlock = record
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
  sblock: TStringBlock;
  wblock: TWideBlock;
  ablock: TArrayBlock;
  s: AnsiString;
  ws: WideString;
  dyn, none: TInt64s;
  k: Int64;

{$R+}
function dyn_at(const d: TInt64s; i: Int64): Int64;
begin
  dyn_at := d[i]
end;

// A constant index is checked too: the array's length is not known here.
function dyn_at4(const d: TInt64s): Int64;
begin
  dyn_at4 := d[4]
end;
// ASM-LABEL: {{^}}P$INDEX_CHECKS_$$_DYN_AT4$TINT64S$$INT64:
// ASM:       bl kzr_dynarray_rangecheck
// ASM:       ret

function char_at(const t: AnsiString; i: Int64): Char;
begin
  char_at := t[i]
end;
// ASM-LABEL: {{^}}P$INDEX_CHECKS_$$_CHAR_AT$ANSISTRING$INT64$$CHAR:
// ASM:       bl kzr_ansistr_rangecheck
// ASM:       ret

function wide_at(const t: WideString; i: Int64): WideChar;
begin
  wide_at := t[i]
end;
{$R-}

// Without range checks no check is called, however far the index.
function unchecked_at(const d: TInt64s; i: Int64): Int64;
begin
  unchecked_at := d[i]
end;
// ASM-LABEL: {{^}}P$INDEX_CHECKS_$$_UNCHECKED_AT$TINT64S$INT64$$INT64:
// ASM-NOT:   rangecheck
// ASM:       ret

begin
  // Five elements, 0 to 4, and three more behind them that the checks
  // must not let through.
  ablock.refcount := -1;
  ablock.high := 4;
  for k := 0 to 7 do ablock.items[k] := 10 * k;
  PPointer(@dyn)^ := @ablock.items;
  sblock.refcount := -1;
  sblock.count := 3;
  fill_bytes(sblock.chars, 8, Ord('x'));
  PPointer(@s)^ := @sblock.chars;
  wblock.refcount := -1;
  wblock.count := 2;
  for k := 0 to 7 do wblock.chars[k] := 500 + k;
  PPointer(@ws)^ := @wblock.chars;

  print_int(dyn_at(dyn, 0));
  print_int(dyn_at(dyn, 4));
  print_int(dyn_at4(dyn));
  print_char(char_at(s, 1));
  print_char(char_at(s, 3));
  print_char(#10);
  print_int(Ord(wide_at(ws, 2)));
  print_int(unchecked_at(dyn, 6));
  // CHECK:      0
  // CHECK-NEXT: 40
  // CHECK-NEXT: 40
  // CHECK-NEXT: xz
  // CHECK-NEXT: 501
  // CHECK-NEXT: 60
  // FIRED:      {{^}}60{{$}}
  // FIRED-NOT:  {{.}}
{$ifdef DYN_PAST}
  print_int(dyn_at(dyn, 5));
{$endif}
{$ifdef DYN_NEGATIVE}
  print_int(dyn_at(dyn, -1));
{$endif}
{$ifdef DYN_CONSTANT}
  ablock.high := 3;
  print_int(dyn_at4(dyn));
{$endif}
{$ifdef DYN_NIL}
  print_int(dyn_at(none, 0));
{$endif}
{$ifdef STR_ZERO}
  print_char(char_at(s, 0));
{$endif}
{$ifdef STR_PAST}
  print_char(char_at(s, 4));
{$endif}
{$ifdef WIDE_PAST}
  print_int(Ord(wide_at(ws, 3)));
{$endif}
  print_int(2)
  // CHECK-NEXT: 2
end.
