// Calls, results and indexing run: a real function result nobody uses is
// dropped (called more often than the x87 stack has places, so a result
// left behind would spoil the ones that follow); arrays of 6-, 16- and
// 8-byte elements and a two-level array are indexed by variables, and
// cdecl routines of 4, 12 and 8 bytes of parameters are called in a loop,
// so a caller that removes the wrong number of bytes loses its frame.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./x86_memory_nodes | FileCheck %s
// The same module through the GNU assembler.
// RUN: mkdir -p as && %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: %run ./as/x86_memory_nodes | FileCheck %s
program x86_memory_nodes;
{$mode objkzr}
{$I helper.inc}

type
  TSix = packed record
    a: LongInt;
    b: Word;
  end;
  TSixteen = record
    x, y: Int64;
  end;
  TGrid = array[0..3, 0..4] of TSix;

var
  calls: Int64;
  sixes: array[0..9] of TSix;
  sixteens: array[0..9] of TSixteen;
  eights: array[0..9] of Int64;
  grid: TGrid;
  i, j: LongInt;
  sum: Int64;
  r: Double;

function third(x: Double): Double;
begin
  calls := calls + 1;
  third := x / 3
end;

function four(a: LongInt): LongInt; cdecl;
begin
  four := a + 1
end;

function twelve(a, b, c: LongInt): LongInt; cdecl;
begin
  twelve := a + b + c
end;

function eight(a, b: LongInt): LongInt; cdecl;
begin
  eight := a - b
end;

begin
  calls := 0;
  for i := 1 to 20 do third(i);
  r := third(9);
  print_int(calls);
  print_double(r);
  // CHECK:      21
  // CHECK-NEXT: 3000

  for i := 0 to 9 do begin
    sixes[i].a := i * 100;
    sixes[i].b := i;
    sixteens[i].x := i * 7;
    sixteens[i].y := -i;
    eights[i] := i * i
  end;
  sum := 0;
  for i := 0 to 9 do
    sum := sum + sixes[i].a + sixes[i].b + sixteens[i].x + sixteens[i].y + eights[i];
  print_int(sum);
  // CHECK-NEXT: 5100
  print_int(sixes[7].a + sixteens[9].x + eights[3]);
  // CHECK-NEXT: 772

  for i := 0 to 3 do
    for j := 0 to 4 do begin
      grid[i, j].a := i * 10 + j;
      grid[i, j].b := j
    end;
  sum := 0;
  for i := 0 to 3 do
    for j := 0 to 4 do sum := sum + grid[i, j].a * (j + 1) + grid[i, j].b;
  print_int(sum);
  // CHECK-NEXT: 1100

  sum := 0;
  for i := 1 to 50 do sum := sum + four(i) + twelve(i, 2, 3) + eight(i, 1);
  print_int(sum);
  // CHECK-NEXT: 4075
end.
