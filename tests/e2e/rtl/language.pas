// The language's statements and types over the run-time library: recursion,
// var, const and value parameters, routines nested two deep reaching the
// outer frame, records with variant parts passed by reference, an array of
// records indexed by a variable (element size 20: the address is the base
// plus the scaled index less the low bound's share), two-dimensional and
// packed arrays, the loops, with, the heap, goto and case.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./language | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:fact 3628800
// CHECK-NEXT:swap 2 1
// CHECK-NEXT:sum3 11 6
// CHECK-NEXT:nested 303
// CHECK-NEXT:disc 12
// CHECK-NEXT:box 12
// CHECK-NEXT:grid 23 66
// CHECK-NEXT:0101010101
// CHECK-NEXT:loops -1
// CHECK-NEXT:with 7
// CHECK-NEXT:heap 42
// CHECK-NEXT:goto 0
// CHECK-NEXT:seven
// CHECK-EMPTY:
{$goto on}
program language;

type
  TShape = (circle, rect);
  TFigure = record
    name: string[10];
    case kind: TShape of
      circle: (radius: LongInt);
      rect: (width, height: LongInt);
  end;
  TGrid = array[1..3, 1..4] of LongInt;
  TFlags = packed array[0..9] of Boolean;

var
  figures: array[1..2] of TFigure;
  grid: TGrid;
  flags: TFlags;
  i, j, total: LongInt;
  p: ^LongInt;

function fact(n: LongInt): Int64;
begin
  if n <= 1 then fact := 1 else fact := n * fact(n - 1);
end;

procedure swap(var a, b: LongInt);
var t: LongInt;
begin
  t := a; a := b; b := t;
end;

function sum3(const a: LongInt; b: LongInt; var c: LongInt): LongInt;
begin
  b := b * 2;
  c := c + 1;
  sum3 := a + b + c;
end;

procedure outer;
var count: LongInt;
  procedure inner(step: LongInt);
    procedure deepest;
    begin
      count := count + step * 100;
    end;
  begin
    count := count + step;
    deepest;
  end;
begin
  count := 0;
  inner(1);
  inner(2);
  writeln('nested ', count);
end;

function area(const f: TFigure): LongInt;
begin
  case f.kind of
    circle: area := 3 * f.radius * f.radius;
    rect: area := f.width * f.height;
  end;
end;

label done;

begin
  writeln('fact ', fact(10));
  i := 1; j := 2;
  swap(i, j);
  writeln('swap ', i, ' ', j);
  j := 5;
  writeln('sum3 ', sum3(1, 2, j), ' ', j);
  outer;

  figures[1].name := 'disc';
  figures[1].kind := circle;
  figures[1].radius := 2;
  figures[2].name := 'box';
  figures[2].kind := rect;
  figures[2].width := 3;
  figures[2].height := 4;
  for i := 1 to 2 do
    writeln(figures[i].name, ' ', area(figures[i]));

  for i := 1 to 3 do
    for j := 1 to 4 do
      grid[i, j] := i * 10 + j;
  total := 0;
  for i := 3 downto 1 do
    total := total + grid[i, 4 - i];
  writeln('grid ', grid[2, 3], ' ', total);

  for i := 0 to 9 do flags[i] := (i mod 2) = 1;
  for i := 0 to 9 do
    if flags[i] then write('1') else write('0');
  writeln;

  i := 0;
  while i < 3 do i := i + 1;
  repeat i := i - 2 until i < 0;
  writeln('loops ', i);
  with figures[2] do writeln('with ', width + height);
  new(p);
  p^ := 42;
  writeln('heap ', p^);
  dispose(p);
  i := 0;
  goto done;
  i := 99;
done:
  writeln('goto ', i);
  case 7 of
    1..5: writeln('low');
    6, 7: writeln('seven');
  else
    writeln('other');
  end;
end.
