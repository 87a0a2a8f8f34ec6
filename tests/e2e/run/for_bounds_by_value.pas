// For loops whose bounds call functions that take records and arrays by
// value.  A bound that may change is copied into a temp before the loop; the
// copy of the call must keep the argument's reference to the copy of the
// value that the call's own block makes (before, it referred to the temp of
// the original tree, and the compiler stopped at an internal error).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./for_bounds_by_value | FileCheck %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./for_bounds_by_value | FileCheck %s
program for_bounds_by_value;

type
  tpoint = record
    x, y: longint;
    tag: byte;
  end;
  tline = array[1..3] of tpoint;

function steps(p: tpoint): longint;
begin
  steps := p.x + p.y;
end;

function span(l: tline): longint;
begin
  span := l[3].x - l[1].x;
end;

procedure count_in(p: tpoint; l: tline);
var
  i: longint;
  total: int64;
begin
  total := 0;
  for i := steps(p) - 2 to span(l) do
    total := total * 10 + i;
  writeln('in routine ', total);
end;

var
  p: tpoint;
  l: tline;
  i: longint;
  b: byte;

begin
  p.x := 2;
  p.y := 1;
  p.tag := 0;
  l[1].x := 1;
  l[2].x := 0;
  l[3].x := 5;
  for i := 1 to steps(p) do
    write(i, ' ');
  writeln;
// CHECK: 1 2 3
  for i := span(l) downto 1 do
    write(i, ' ');
  writeln;
// CHECK-NEXT: 4 3 2 1
  for b := steps(p) to span(l) + steps(p) do
    write(b, ' ');
  writeln;
// CHECK-NEXT: 3 4 5 6 7
  count_in(p, l);
// CHECK-NEXT: in routine 1234
  p.x := 10;
  for i := steps(p) to span(l) do
    write(i, ' ');
  writeln('none');
// CHECK-NEXT: none
end.
