// Loops, if, goto and labels run: break and continue leave or restart the
// innermost loop only, and exit leaves the loops and the routine.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: not %run ./flow | FileCheck %s
// RUN: %run ./flow > /dev/null; test $? -eq 3
// The same module through the GNU assembler: the same output and code.
// RUN: mkdir -p as && %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: not %run ./as/flow | FileCheck %s
// RUN: %{i386_same_code} flow.o as/flow.o
program flow;
{$mode objkzr}
{$goto on}
{$I helper.inc}
label again, done;

var
  i, j, n: Int64;

// The first k below the limit at which k * k passes 20, found by exit from
// inside the loops; the limit itself when none does.
procedure first_square_above_20(limit: Int64; var found: Int64);
var k, square, step: Int64;
begin
  k := 0;
  found := limit;
  while less(k, limit) do begin
    square := 0;
    step := 0;
    while less(step, k) do begin
      square := add(square, k);
      step := add(step, 1)
    end;
    if less(20, square) then begin
      found := k;
      exit
    end;
    k := add(k, 1)
  end
end;

procedure count_until(stop: Int64);
var k: Int64;
begin
  k := 0;
  repeat
    if at_least(k, stop) then exit;
    print_int(k);
    k := add(k, 1)
  until false;
  print_int(-1)
end;

begin
  // while with break and continue in a nested repeat: the inner loop skips
  // 1 and stops at 3, the outer loop goes on.
  i := 0;
  while less(i, 2) do begin
    j := 0;
    repeat
      j := add(j, 1);
      if at_least(j, 3) then break;
      if less(j, 2) then continue;
      print_int(add(i, j))
    until false;
    i := add(i, 1)
  end;
  // CHECK: 2
  // CHECK-NEXT: 3

  // The outer break leaves only the outer loop; continue in the outer loop
  // skips the rest of its body.
  i := 0;
  n := 0;
  while true do begin
    i := add(i, 1);
    if less(i, 3) then continue;
    j := 0;
    while less(j, 10) do begin
      j := add(j, 1);
      n := add(n, 1)
    end;
    if less(4, i) then break
  end;
  print_int(i);
  print_int(n);
  // CHECK-NEXT: 5
  // CHECK-NEXT: 30

  // repeat until true makes one pass; if with else.
  repeat
    print_int(100)
  until true;
  if less(2, 1) then print_int(1) else print_int(0);
  // CHECK-NEXT: 100
  // CHECK-NEXT: 0

  // exit from inside loops.
  first_square_above_20(10, n);
  print_int(n);
  first_square_above_20(3, n);
  print_int(n);
  count_until(2);
  // CHECK-NEXT: 5
  // CHECK-NEXT: 3
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1

  // goto backwards makes a loop, goto forwards leaves it.
  i := 0;
again:
  i := add(i, 1);
  if less(2, i) then goto done;
  print_int(i);
  goto again;
done:
  print_int(i);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 2
  // CHECK-NEXT: 3
  exit_with(3)
end.
