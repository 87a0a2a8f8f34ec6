// Dynamic arrays of integers, strings and records, and of arrays two
// levels deep: SetLength growing (the old elements kept, the new ones zero
// or empty) and shrinking (the dropped ones finalised), an assignment that
// shares the array until SetLength gives the copy one of its own, Copy,
// Insert, Delete, concatenation, High and Length of the empty array, and
// counted references of the strings inside.  Rounds of all of it (with
// the report written only once) leave the heap as they found it.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./dynamic_arrays | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./dynamic_arrays | FileCheck --match-full-lines %s
program dynamic_arrays;
{$mode objkzr}
{$modeswitch arrayoperators}

type
  TInts = array of LongInt;
  TStrs = array of AnsiString;
  TItem = record
    key: AnsiString;
    values: TInts;
  end;
  TItems = array of TItem;
  TGrid = array of array of AnsiString;

{$I refs.inc}

var
  loud: Boolean;

procedure show(const a: TInts);
var
  i: LongInt;
begin
  if not loud then
    exit;
  write(length(a), ' ', high(a), ':');
  for i := 0 to high(a) do
    write(' ', a[i]);
  writeln;
end;

function squares(n: LongInt): TInts;
var
  i: LongInt;
begin
  setlength(result, n);
  for i := 0 to n - 1 do
    result[i] := i * i;
end;

procedure integers;
var
  a, b: TInts;
begin
  show(a);
  a := squares(5);
  show(a);
  b := a;
  b[0] := -1;
  // An assignment shares the array; SetLength gives b an array of its own.
  show(a);
  setlength(b, 7);
  b[0] := 100;
  b[6] := 6;
  show(a);
  show(b);
  setlength(b, 2);
  show(b);
  show(copy(a, 1, 3));
  show(copy(a, 3, 100));
  show(copy(a, 9, 1));
  b := copy(a);
  insert(42, b, 2);
  insert([7, 8], b, 100);
  show(b);
  delete(b, 0, 2);
  delete(b, 3, 100);
  show(b);
  show(a + b);
  show(concat(b, [1, 2], b));
  setlength(b, 0);
  show(b);
end;
// CHECK: 0 -1:
// CHECK-NEXT: 5 4: 0 1 4 9 16
// CHECK-NEXT: 5 4: -1 1 4 9 16
// CHECK-NEXT: 5 4: -1 1 4 9 16
// CHECK-NEXT: 7 6: 100 1 4 9 16 0 6
// CHECK-NEXT: 2 1: 100 1
// CHECK-NEXT: 3 2: 1 4 9
// CHECK-NEXT: 2 1: 9 16
// CHECK-NEXT: 0 -1:
// CHECK-NEXT: 8 7: -1 1 42 4 9 16 7 8
// CHECK-NEXT: 3 2: 42 4 9
// CHECK-NEXT: 8 7: -1 1 4 9 16 42 4 9
// CHECK-NEXT: 8 7: 42 4 9 1 2 42 4 9
// CHECK-NEXT: 0 -1:

procedure strings;
var
  s, t: TStrs;
  i: LongInt;
begin
  setlength(s, 3);
  if loud then writeln(s[0] = '', ' ', s[2] = '');
  // Strings made at run time, each counted (an unrolled loop would fold
  // constant bounds into constant strings, which are not counted).
  for i := 0 to high(s) do
    s[i] := 'item' + chr(48 + i);
  t := s;
  setlength(t, 4);
  // The copy shares the strings.
  if loud then writeln(refs(s[1]), ' ', t[1], ' ', t[3] = '');
  t[1] := 'other';
  setlength(t, 1);
  if loud then writeln(refs(s[1]), ' ', refs(s[0]), ' ', s[1], ' ', length(t));
  t := copy(s, 1, 1) + s;
  if loud then writeln(length(t), ' ', t[0], ' ', t[1], ' ', t[3]);
end;
// CHECK-NEXT: TRUE TRUE
// CHECK-NEXT: 2 item1 TRUE
// CHECK-NEXT: 1 2 item1 1
// CHECK-NEXT: 4 item1 item0 item2

procedure records;
var
  items, saved: TItems;
  n: SizeInt;
begin
  setlength(items, 2);
  items[1].key := 'key' + chr(65 + length(items));
  setlength(items[1].values, 3);
  items[1].values[2] := 5;
  saved := copy(items);
  // The copy's records share their strings and arrays.
  saved[1].values[0] := 9;
  setlength(items, 3);
  n := refs(items[1].key);
  items[2] := items[1];
  if loud then writeln(items[2].key, ' ', items[2].values[2], ' ', items[1].values[0], ' ', length(items[0].values),
    ' ', refs(items[1].key) - n);
  // Delete drops the first record and keeps the others' references.
  delete(items, 0, 1);
  if loud then writeln(length(items), ' ', items[0].key, ' ', refs(saved[1].key) - n);
end;
// CHECK-NEXT: keyC 5 9 0 1
// CHECK-NEXT: 2 keyC 1

procedure nested;
var
  g: TGrid;
  i, j: LongInt;
begin
  setlength(g, 3, 4);
  for i := 0 to 2 do
    for j := 0 to 3 do
      g[i][j] := chr(65 + i) + chr(48 + j);
  if loud then writeln(length(g), ' ', length(g[2]), ' ', g[0][0], ' ', g[2][3]);
  setlength(g[1], 6);
  setlength(g, 2);
  setlength(g[0], 1);
  if loud then writeln(length(g), ' ', length(g[0]), ' ', length(g[1]), ' ', g[1][3], ' ', g[1][5] = '');
end;
// CHECK-NEXT: 3 4 A0 C3
// CHECK-NEXT: 2 1 6 B3 TRUE

procedure all;
begin
  integers;
  strings;
  records;
  nested;
end;

var
  i: LongInt;
  before, after: THeapStatus;
  a: TInts;
begin
  loud := true;
  all;
  loud := false;
  before := GetHeapStatus;
  for i := 1 to 2000 do
  begin
    all;
    a := squares(i mod 50);
  end;
  a := nil;
  after := GetHeapStatus;
  writeln(after.UsedBlocks - before.UsedBlocks, ' ', after.UsedBytes - before.UsedBytes);
// CHECK-NEXT: 0 0
end.
