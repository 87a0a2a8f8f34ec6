// A generic container library used across units: a vector with sorting,
// binary search and an enumerator, a stack derived from it, a map of
// sorted keys, a record pair with an operator and generic routines
// (Inputs/collections.pas), specialised in a unit of shapes
// (Inputs/geometry.pas: records with an operator, classes with virtual
// methods) and in the program with integers, strings, reals, records and
// classes, vectors of vectors, comparison routines passed as values, and
// the library's exceptions caught in the program.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./containers > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -Fu%t -FU%t -FE%t %s
// RUN: %run ./containers | cmp - out.txt
// RUN: rm -f %t/*.qxu %t/*.o && %rtl_qxc -O2 -Cr -Co -CR -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./containers | cmp - out.txt
// CHECK:ints: 7 1 8 2 9 3 10 4 11 5 12 6
// CHECK-NEXT:ascending: 1 2 3 4 5 6 7 8 9 10 11 12
// CHECK-NEXT:search 9 at 8, 13 at -13
// CHECK-NEXT:changed: 1 2 3 4 5 6 7 9 10 11 12 100
// CHECK-NEXT:index of 100: 11, of 42: -1
// CHECK-NEXT:max 100, at least 10: 4
// CHECK-NEXT:max real 7.250, at least 3: 3
// CHECK-NEXT:by length: on the cat sat the mat cat and the dog with another
// CHECK-NEXT:alphabetic: and another cat cat dog mat on sat the the the with
// CHECK-NEXT:counts: and=1 another=1 cat=2 dog=1 mat=1 on=1 sat=1 the=3 with=1
// CHECK-NEXT:without the: 8 FALSE TRUE 2 FALSE 0
// CHECK-NEXT: 10@1,1 20@2,2 30@3,0
// CHECK-NEXT:shape square 4.000 (4 corners)
// CHECK-NEXT:shape triangle 6.000 (3 corners)
// CHECK-NEXT:shape circle 7.069
// CHECK-NEXT:names: square triangle circle
// CHECK-NEXT:pairs: circle=-7.07 triangle=-6.00 square=-4.00
// CHECK-NEXT:evaluate 3 4 + 2 * = 14.000
// CHECK-NEXT:evaluate 10 4 / = 2.500
// CHECK-NEXT:evaluate 1 2 3: operands left over
// CHECK-NEXT:evaluate 5 0.5 x: bad number x
// CHECK-NEXT:caught: index 12 out of bounds
// CHECK-NEXT:row 11: 1 11 55 165 330 462 462 330 165 55 11 1 sum 2048
// CHECK-EMPTY:
program containers;
{$mode objkzr}
{$H+}

uses collections, geometry;

type
  TInts = specialize TVector<LongInt>;
  TWords = specialize TVector<AnsiString>;
  TCounts = specialize TMap<AnsiString, LongInt>;
  TPlaces = specialize TMap<LongInt, TPoint>;
  TOps = specialize TStack<Double>;
  TNamed = specialize TPair<AnsiString, Double>;
  TNamedList = specialize TVector<TNamed>;

function Ascending(const a, b: LongInt): LongInt;
begin
  Result := a - b;
end;

function Descending(const a, b: LongInt): LongInt;
begin
  Result := b - a;
end;

function ByLength(const a, b: AnsiString): LongInt;
begin
  Result := Length(a) - Length(b);
end;

function Alphabetic(const a, b: AnsiString): LongInt;
begin
  if a < b then Result := -1 else if a > b then Result := 1 else Result := 0;
end;

function BySecond(const a, b: TNamed): LongInt;
begin
  if a.second < b.second then Result := -1 else if a.second > b.second then Result := 1 else Result := 0;
end;

procedure ShowInts(const what: AnsiString; v: TInts);
var
  i: LongInt;
begin
  Write(what, ':');
  for i := 0 to v.Count - 1 do Write(' ', v[i]);
  WriteLn;
end;

procedure ShowWords(const what: AnsiString; v: TWords);
var
  w: AnsiString;
begin
  Write(what, ':');
  for w in v do Write(' ', w);
  WriteLn;
end;

{ A triangle of numbers in a vector of vectors. }
procedure Pascal(rows: LongInt);
type
  TRow = specialize TVector<Int64>;
  TRows = specialize TVector<TRow>;
var
  triangle: TRows;
  row, previous: TRow;
  r, k: LongInt;
  line: AnsiString;
  s: ShortString;
  total: Int64;
begin
  triangle := TRows.Create;
  for r := 0 to rows - 1 do begin
    row := TRow.Create;
    for k := 0 to r do
      if (k = 0) or (k = r) then row.Add(1)
      else begin
        previous := triangle[r - 1];
        row.Add(previous[k - 1] + previous[k]);
      end;
    triangle.Add(row);
  end;
  row := triangle[rows - 1];
  line := '';
  total := 0;
  for k := 0 to row.Count - 1 do begin
    Str(row[k], s);
    line := line + ' ' + s;
    total := total + row[k];
  end;
  WriteLn('row ', rows - 1, ':', line, ' sum ', total);
  for row in triangle do row.Free;
  triangle.Free;
end;

{ Evaluates a postfix expression with a stack of reals. }
function Evaluate(const text: AnsiString): Double;
var
  ops: TOps;
  i, code: LongInt;
  token: AnsiString;
  a, b, x: Double;
begin
  ops := TOps.Create;
  try
    token := '';
    for i := 1 to Length(text) + 1 do begin
      if (i <= Length(text)) and (text[i] <> ' ') then begin
        token := token + text[i];
        Continue;
      end;
      if token = '' then Continue;
      if (Length(token) = 1) and (token[1] in ['+', '-', '*', '/']) then begin
        b := ops.Pop;
        a := ops.Pop;
        case token[1] of
          '+': ops.Push(a + b);
          '-': ops.Push(a - b);
          '*': ops.Push(a * b);
          '/': ops.Push(a / b);
        end;
      end else begin
        Val(token, x, code);
        if code <> 0 then raise EContainer.Create('bad number ' + token);
        ops.Push(x);
      end;
      token := '';
    end;
    Result := ops.Pop;
    if not ops.Empty then raise EContainer.Create('operands left over');
  finally
    ops.Free;
  end;
end;

var
  ints: TInts;
  words, sorted, shape_names: TWords;
  counts: TCounts;
  places: TPlaces;
  shapes: TShapes;
  named: TNamedList;
  pair: TNamed;
  circle: TCircle;
  square, triangle: TPolygon;
  i, n, at: LongInt;
  p: TPoint;
  text: AnsiString;
  value: Double;
  raw: TInts.TItems;
  samples: array[0..5] of Double = (2.5, -1, 7.25, 7.125, 0, 3);
  expressions: array[0..3] of AnsiString = ('3 4 + 2 *', '10 4 /', '1 2 3', '5 0.5 x');
begin
  ints := TInts.Create;
  for i := 1 to 12 do ints.Add((i * 7) mod 13);
  ShowInts('ints', ints);
  ints.Sort(@Ascending);
  ShowInts('ascending', ints);
  WriteLn('search 9 at ', ints.Search(9, @Ascending), ', 13 at ', ints.Search(13, @Ascending));
  ints.Sort(@Descending);
  ints.Insert(0, 100);
  ints.Delete(5);
  ints.Reverse;
  ShowInts('changed', ints);
  WriteLn('index of 100: ', ints.IndexOf(100), ', of 42: ', ints.IndexOf(42));
  raw := ints.ToArray;
  WriteLn('max ', specialize MaxOf<LongInt>(raw), ', at least 10: ', specialize CountIf<LongInt>(raw, 10));
  WriteLn('max real ', specialize MaxOf<Double>(samples):0:3, ', at least 3: ', specialize CountIf<Double>(samples, 3.0));

  words := TWords.Create;
  text := 'the cat sat on the mat with another cat and the dog';
  counts := TCounts.Create;
  n := 1;
  for i := 1 to Length(text) + 1 do
    if (i > Length(text)) or (text[i] = ' ') then begin
      words.Add(Copy(text, n, i - n));
      if counts.Has(words[words.Count - 1]) then
        counts[words[words.Count - 1]] := counts[words[words.Count - 1]] + 1
      else
        counts[words[words.Count - 1]] := 1;
      n := i + 1;
    end;
  sorted := TWords.Create;
  for i := 0 to words.Count - 1 do sorted.Add(words[i]);
  sorted.Sort(@ByLength);
  ShowWords('by length', sorted);
  sorted.Sort(@Alphabetic);
  ShowWords('alphabetic', sorted);
  Write('counts:');
  for i := 0 to counts.Count - 1 do Write(' ', counts.KeyAt(i), '=', counts.ValueAt(i));
  WriteLn;
  counts.Remove('the');
  WriteLn('without the: ', counts.Count, ' ', counts.Has('the'), ' ', counts.TryGet('cat', n), ' ', n,
          ' ', counts.TryGet('cow', n), ' ', n);

  places := TPlaces.Create;
  places[30] := Point(3, 0);
  places[10] := Point(1, 0);
  places[20] := Point(2, 2);
  places[10] := Point(1, 1);
  for i := 0 to places.Count - 1 do begin
    p := places.ValueAt(i);
    Write(' ', places.KeyAt(i), '@', p.x:0:0, ',', p.y:0:0);
  end;
  WriteLn;

  shapes := TShapes.Create;
  circle := TCircle.Create;
  circle.name := 'circle';
  circle.radius := 1.5;
  shapes.Add(circle);
  square := TPolygon.Create('square');
  square.points.Add(Point(0, 0));
  square.points.Add(Point(2, 0));
  square.points.Add(Point(2, 2));
  square.points.Add(Point(0, 2));
  shapes.Add(square);
  triangle := TPolygon.Create('triangle');
  triangle.points.Add(Point(0, 0));
  triangle.points.Add(Point(4, 0));
  triangle.points.Add(Point(0, 3));
  shapes.Add(triangle);
  shapes.Sort(@ByArea);
  for i := 0 to shapes.Count - 1 do WriteLn('shape ', shapes[i].Describe);
  shape_names := Names(shapes);
  ShowWords('names', shape_names);

  named := TNamedList.Create;
  for i := 0 to shapes.Count - 1 do begin
    pair.first := shapes[i].name;
    pair.second := -shapes[i].Area;
    named.Add(pair);
  end;
  named.Sort(@BySecond);
  Write('pairs:');
  for i := 0 to named.Count - 1 do Write(' ', named[i].first, '=', named[i].second:0:2);
  WriteLn;

  for i := 0 to High(expressions) do
    try
      value := Evaluate(expressions[i]);
      WriteLn('evaluate ', expressions[i], ' = ', value:0:3);
    except
      on e: EContainer do WriteLn('evaluate ', expressions[i], ': ', e.msg);
    end;
  try
    WriteLn(ints[ints.Count]);
  except
    on e: EContainer do WriteLn('caught: ', e.msg);
  end;

  Pascal(12);
  for i := 0 to shapes.Count - 1 do shapes[i].Free;
  shapes.Free;
  shape_names.Free;
  named.Free;
  places.Free;
  counts.Free;
  sorted.Free;
  words.Free;
  ints.Free;
end.
