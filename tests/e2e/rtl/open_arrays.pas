// Open-array parameters of every kind (value, const, constref, var, out)
// given static arrays, constructors of constants and of expressions, a
// single variable, and parameters passed on, value to value and const to
// value; a value parameter is the callee's own copy, which it may change;
// open arrays of characters given character arrays, string constants and a
// character, and of records.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./open_arrays | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./open_arrays | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr %s
// RUN: %run ./open_arrays | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr -O2 %s
// RUN: %run ./open_arrays | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:602 901 2902 700
// CHECK-NEXT: 1 2 3
// CHECK-NEXT:602 700 602 301
// CHECK-NEXT: 2 4 6
// CHECK-NEXT: 0 1 2
// CHECK-NEXT:3004 602 3202 700
// CHECK-NEXT: 1 2 3
// CHECK-NEXT:64 24 10 32 24
// CHECK-NEXT:world
// CHECK-NEXT:7 1
// CHECK-EMPTY:
program open_arrays;
{$modeswitch out}

type
  TPoint = record
    x, y: integer;
  end;

var
  fixed: array[1..3] of integer;
  points: array[0..1] of TPoint;
  word5: array[0..4] of char;
  letter: char;
  i: integer;

{ A value parameter is the callee's own copy: writing to it leaves the
  caller's array as it was. }
function sum_value(a: array of integer): integer;
var
  k, total: integer;
begin
  total := 0;
  for k := low(a) to high(a) do begin
    total := total + a[k];
    a[k] := -1
  end;
  sum_value := total * 100 + high(a)
end;

function sum_const(const a: array of integer): integer;
var
  k, total: integer;
begin
  total := 0;
  for k := low(a) to high(a) do total := total + a[k];
  sum_const := total * 100 + high(a)
end;

function sum_constref(constref a: array of integer): integer;
begin
  sum_constref := sum_const(a)
end;

procedure double_var(var a: array of integer);
var
  k: integer;
begin
  for k := low(a) to high(a) do a[k] := 2 * a[k]
end;

procedure fill_out(out a: array of integer);
var
  k: integer;
begin
  for k := low(a) to high(a) do a[k] := k
end;

{ Passed on: a value parameter to another value parameter, a const one to
  a value one. }
function forward_value(a: array of integer): integer;
begin
  a[0] := 10;
  forward_value := sum_value(a) + sum_value(a)
end;

function forward_const(const a: array of integer): integer;
begin
  forward_const := sum_value(a)
end;

function letters(a: array of char): integer;
var
  k, total: integer;
begin
  total := 0;
  for k := 0 to high(a) do total := total * 2 + ord(a[k] = 'l');
  a[0] := '?';
  letters := total * 10 + high(a)
end;

function const_letters(const a: array of char): integer;
begin
  const_letters := letters(a)
end;

function spread(a: array of TPoint): integer;
begin
  a[0].x := 0;
  spread := a[high(a)].x - a[0].y
end;

procedure show(const a: array of integer);
var
  k: integer;
begin
  for k := low(a) to high(a) do write(' ', a[k]);
  writeln
end;

begin
  fixed[1] := 1; fixed[2] := 2; fixed[3] := 3;
  i := 7;
  writeln(sum_value(fixed), ' ', sum_value([4, 5]), ' ', sum_value([i, i + 1, i * 2]), ' ', sum_value(i));
  show(fixed);
  writeln(sum_const(fixed), ' ', sum_const([i]), ' ', sum_constref(fixed), ' ', sum_constref([1, 2]));
  double_var(fixed);
  show(fixed);
  fill_out(fixed);
  show(fixed);
  fixed[1] := 1; fixed[2] := 2; fixed[3] := 3;
  writeln(forward_value(fixed), ' ', forward_const(fixed), ' ', forward_value([5, 6]), ' ', forward_const([i]));
  show(fixed);
  word5 := 'world';
  letter := 'l';
  writeln(letters('hello'), ' ', letters(word5), ' ', letters(letter), ' ', const_letters('all'), ' ', const_letters(word5));
  writeln(word5);
  points[0].x := 1; points[0].y := 2; points[1].x := 9; points[1].y := 4;
  writeln(spread(points), ' ', points[0].x);
end.
