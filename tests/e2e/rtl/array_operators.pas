// Array operators (mode delphi, or the mode switch arrayoperators): `+` of
// a dynamic array and a bracketed list appends the list's elements, with
// the list on either side, in chains with lists and function results
// (each kept until the whole chain is joined), of strings and of arrays of
// arrays; two lists, and a list beside a set, stay sets.  Without the switch a list
// beside a dynamic array is a set, which does not add to it.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./array_operators > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -FE%t -FU%t -Mobjkzr -dSWITCH %s
// RUN: %run ./array_operators > out 2> err
// RUN: FileCheck %s < out
// RUN: not %rtl_qxc -FE%t -FU%t -Mobjkzr %s > errors
// RUN: FileCheck --check-prefix=NOSWITCH %s < errors
program array_operators;
{$ifdef SWITCH}
{$modeswitch arrayoperators}
{$else}
{$ifndef KZR_OBJKZR}
{$mode delphi}
{$endif}
{$endif}

type
  TInts = array of LongInt;
  TWords = array of AnsiString;
  TGrid = array of TInts;
  TDigits = set of 0..9;

var
  a, b, c: TInts;
  w: TWords;
  g: TGrid;
  d: TDigits;
  i, n: LongInt;

function single(v: LongInt): TInts;
begin
  SetLength(Result, 1);
  Result[0] := v;
end;

procedure show(const x: array of LongInt);
var
  i: LongInt;
begin
  for i := 0 to High(x) do write(x[i], ' ');
  writeln('(', Length(x), ')');
end;

begin
  a := [1, 2];
  // NOSWITCH: array_operators.pas([[@LINE+1]],10) Error: Operator is not overloaded: "TInts" + "Set Of Byte"
  a := a + [7];
  b := [3];
  b := b + [8, 9];
  // CHECK: 1 2 7 (3)
  show(a);
  // CHECK-NEXT: 3 8 9 (3)
  show(b);
  n := 5;
  c := [0] + a + [n, n * 2] + [];
  // CHECK-NEXT: 0 1 2 7 5 10 (6)
  show(c);
  c := a + b;
  // CHECK-NEXT: 1 2 7 3 8 9 (6)
  show(c);
  c := single(4) + single(5) + [6] + single(7);
  // CHECK-NEXT: 4 5 6 7 (4)
  show(c);
  w := ['one'];
  w := w + ['two', 'three'];
  // CHECK-NEXT: one two three 3
  writeln(w[0], ' ', w[1], ' ', w[2], ' ', Length(w));
  g := [[1]];
  g := g + [[2, 3], a];
  // CHECK-NEXT: 3 1 2 3
  writeln(Length(g), ' ', Length(g[0]), ' ', Length(g[1]), ' ', Length(g[2]));
  d := [1, 2] + [3];
  d := d + [9];
  n := 0;
  for i := 0 to 9 do
    if i in d then n := n * 10 + i;
  // CHECK-NEXT: 1239
  writeln(n);
end.
