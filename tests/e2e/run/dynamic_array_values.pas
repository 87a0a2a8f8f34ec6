// A bracketed list assigned to a dynamic array is an array of its values:
// of constants and expressions, empty, one element, strings, records,
// arrays of arrays (lists among the elements, empty ones too), to locals,
// globals, fields, properties (a field or a setter) and results; what the
// array held before is freed, and the heap holds the same after the loop.
// A list with a range is a set and no array value.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./dynamic_array_values | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./dynamic_array_values | FileCheck --match-full-lines --strict-whitespace %s
// RUN: not %rtl_qxc -FU%t -FE%t -dRANGE %s > range.out
// RUN: FileCheck --check-prefix=RANGE %s < range.out
// CHECK:constants 1 2 3 (3)
// CHECK-NEXT:expressions 10 20 11 -10 (4)
// CHECK-NEXT:empty (0)
// CHECK-NEXT:one 5 (1)
// CHECK-NEXT:result 7 8 (2)
// CHECK-NEXT:field 4 5 6 (3)
// CHECK-NEXT:property 9 9 (2)
// CHECK-NEXT:setter 3 2 -1 (3)
// CHECK-NEXT:strings 3 ab|cde||
// CHECK-NEXT:records 2 x1 y2
// CHECK-NEXT:matrix 1.5 2.0 /2 3.0 /1 /0
// CHECK-NEXT:argument 9 8 (2)
// CHECK-NEXT:reassigned 1 (1)
// CHECK-NEXT:heap 0
// CHECK-EMPTY:
// RANGE:dynamic_array_values.pas({{[0-9]+}},{{[0-9]+}}) Error: Incompatible types: got "Set Of Byte" expected "TIntArr"
program dynamic_array_values;
{$mode objkzr}

type
  TIntArr = array of LongInt;
  TStrArr = array of AnsiString;
  TMatrix = array of array of Double;
  TItem = record
    name: AnsiString;
    n: LongInt;
  end;
  TItems = array of TItem;
  THolder = record
    list: TIntArr;
  end;
  TBox = class
    fitems: TIntArr;
    procedure put(const v: TIntArr);
    property items: TIntArr read fitems write fitems;
    property through_setter: TIntArr read fitems write put;
  end;

var
  a: TIntArr;
  strings: TStrArr;
  m: TMatrix;
  items: TItems;
  holder: THolder;
  box: TBox;
  x, i, j: LongInt;
  before: PtrUInt;
  one, two: TItem;

procedure TBox.put(const v: TIntArr);
begin
  fitems := v;
  SetLength(fitems, Length(v) + 1);
  fitems[Length(v)] := -1;
end;

function pair: TIntArr;
begin
  Result := [7, 8];
end;

procedure show(const what: AnsiString; const v: TIntArr);
var
  k: LongInt;
begin
  Write(what);
  for k := 0 to High(v) do
    Write(' ', v[k]);
  WriteLn(' (', Length(v), ')');
end;

procedure fill;
var
  local: TIntArr;
  words: TStrArr;
  grid: TMatrix;
begin
  local := [x, x + 1];
  words := ['p' + 'q', 'r', ''];
  grid := [[1.0], [], [2.0, x]];
  local := [Length(words), Length(grid)];
  a := local;
end;

{ The same sizes each time: the heap holds the same after each round. }
procedure churn(i: LongInt);
begin
  fill;
  a := [i, i];
  strings := ['s', 't'];
  m := [[i], [1, 2]];
  items := [one];
end;

begin
  a := [1, 2, 3];
  show('constants', a);
  x := 10;
  a := [x, x * 2, x + 1, -x];
  show('expressions', a);
  a := [];
  show('empty', a);
  a := [5];
  show('one', a);
  show('result', pair);
  holder.list := [4, 5, 6];
  show('field', holder.list);
  box := TBox.Create;
  box.items := [9, 9];
  show('property', box.items);
  box.through_setter := [3, 2];
  show('setter', box.items);
  box.Free;
  strings := ['ab', 'cd' + 'e', ''];
  WriteLn('strings ', Length(strings), ' ', strings[0], '|', strings[1], '|', strings[2], '|');
  one.name := 'x';
  one.n := 1;
  two.name := 'y';
  two.n := 2;
  items := [one, two];
  WriteLn('records ', Length(items), ' ', items[0].name, items[0].n, ' ', items[1].name, items[1].n);
  m := [[1.5, 2], [3], []];
  Write('matrix');
  for i := 0 to High(m) do begin
    Write(' ');
    for j := 0 to High(m[i]) do
      Write(m[i][j]:0:1, ' ');
    Write('/', Length(m[i]));
  end;
  WriteLn;
  show('argument', [9, 8]);
  a := [1, 2, 3];
  a := [a[2] - 2];
  show('reassigned', a);

  churn(0);
  before := GetHeapStatus.UsedBytes;
  for i := 1 to 50 do
    churn(i);
  WriteLn('heap ', LongInt(GetHeapStatus.UsedBytes - before));
{$ifdef RANGE}
  a := [1..3];
{$endif}
end.
