// Bracketed lists of 64-bit integers passed to open arrays: constants that
// fit in 32 bits (positive and negative), constants beyond them, variables
// and expressions among them, QWord values with the top bit set, a dynamic
// array assigned a list and an array of const.  On i386 a constant element
// was stored by its low half only, and the high half kept what the stack
// held before (42 read as a number in the billions, -1 as 4294967295).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./open_array_64bit | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./open_array_64bit | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:small: 7 120 42 16
// CHECK-NEXT:signs: -1 0 -2147483648 2147483647
// CHECK-NEXT:wide: 4294967296 -4294967297 9223372036854775807 -9223372036854775808
// CHECK-NEXT:mixed: 5 10 42 -1 6
// CHECK-NEXT:one: -1
// CHECK-NEXT:qwords: 18446744073709551615 9223372036854775808 1
// CHECK-NEXT:dynamic: 3 -3 4294967295
// CHECK-NEXT:const: -1 4294967296
// CHECK-EMPTY:
program open_array_64bit;
{$mode objkzr}

procedure Show(const what: AnsiString; const values: array of Int64);
var
  i: LongInt;
begin
  Write(what, ':');
  for i := 0 to High(values) do Write(' ', values[i]);
  WriteLn;
end;

procedure ShowQ(const what: AnsiString; const values: array of QWord);
var
  i: LongInt;
begin
  Write(what, ':');
  for i := 0 to High(values) do Write(' ', values[i]);
  WriteLn;
end;

procedure ShowConst(const what: AnsiString; const values: array of const);
var
  i: LongInt;
begin
  Write(what, ':');
  for i := 0 to High(values) do
    if values[i].VType = vtInt64 then Write(' ', values[i].VInt64^)
    else Write(' ', values[i].VInteger);
  WriteLn;
end;

{ Fills the stack below the caller's frame with ones, so that a half of an
  element left unwritten shows. }
procedure Dirty;
var
  junk: array[0..63] of LongInt;
  i: LongInt;
begin
  for i := 0 to 63 do junk[i] := -1;
  if junk[5] = 0 then WriteLn('never');
end;

var
  x: Int64;
  d: array of Int64;

begin
  Dirty;
  Show('small', [7, 120, 42, 16]);
  Dirty;
  Show('signs', [-1, 0, -2147483648, 2147483647]);
  Show('wide', [4294967296, -4294967297, High(Int64), Low(Int64)]);
  x := 5;
  Dirty;
  Show('mixed', [x, x * 2, 42, -1, x + 1]);
  Dirty;
  Show('one', [-1]);
  ShowQ('qwords', [High(QWord), QWord(1) shl 63, 1]);
  d := [3, -3, 4294967295];
  Show('dynamic', d);
  ShowConst('const', [Int64(-1), Int64(4294967296)]);
end.
