// Loops, if, goto and labels run: break and continue leave or restart the
// innermost loop only, exit leaves a loop and the routine, and a function
// left by exit(value) returns that value.
// REQUIRES: statement-codegen, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{tool_prefix}as -o prt0.o %S/Inputs/prt0.s && %{tool_prefix}as -o helper.o %S/Inputs/helper.s
// RUN: %qxc -Fu%S/../units/Inputs -Fi%S/Inputs -FU%t -FE%t %s
// RUN: not %run ./flow | FileCheck %s
// RUN: %run ./flow > /dev/null; test $? -eq 3
program flow;
{$mode objkzr}
{$goto on}
{$I helper.inc}
label again, done;

var
  i, j, n: Int64;

// The first i below the limit at which i * i passes 20, found by exit
// from inside the loop; the limit itself when none does.
function first_square_above_20(limit: Int64): Int64;
var k, square, step: Int64;
begin
  k := 0;
  while less(k, limit) do begin
    square := 0;
    step := 0;
    while less(step, k) do begin
      square := add(square, k);
      step := add(step, 1)
    end;
    if less(20, square) then exit(k);
    k := add(k, 1)
  end;
  first_square_above_20 := limit
end;

procedure count_until(stop: Int64);
var k: Int64;
begin
  k := 0;
  repeat
    if not less(k, stop) then exit;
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
      if not less(j, 3) then break;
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

  // exit from inside loops, with and without a result.
  print_int(first_square_above_20(10));
  print_int(first_square_above_20(3));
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
