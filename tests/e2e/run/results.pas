// Function results run: exit(value) from inside loops, a recursive
// function, and records of 3 and 16 bytes returned in registers and of 24
// bytes in the memory the caller names in x8.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./results | FileCheck %s
program results;
{$mode objkzr}
{$I helper.inc}

type
  T3 = record a, b, c: Byte; end;
  T16 = record a, b: Int64; end;
  T24 = record a, b, c: Int64; end;

var
  a3, b3: T3;
  a16, b16: T16;
  a24, b24: T24;

// The first k below the limit at which k * k passes 20; the limit itself
// when none does.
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

function fib(n: Int64): Int64;
begin
  if less(n, 2) then
    fib := n
  else
    fib := add(fib(sub(n, 1)), fib(sub(n, 2)))
end;

function make3(first: Int64): T3;
begin
  fill_bytes(make3, 3, first)
end;

function make16(first: Int64): T16;
begin
  fill_bytes(make16, 16, first)
end;

function make24(first: Int64): T24;
begin
  fill_bytes(make24, 24, first)
end;

function pass3(r: T3): T3;
begin
  pass3 := r
end;

function pass16(r: T16): T16;
begin
  pass16 := r
end;

function pass24(r: T24): T24;
begin
  pass24 := r
end;

begin
  print_int(first_square_above_20(10));
  print_int(first_square_above_20(3));
  print_int(fib(25));
  // CHECK:      5
  // CHECK-NEXT: 3
  // CHECK-NEXT: 75025
  a3 := make3(1);
  b3 := pass3(a3);
  print_bytes(b3, 3);
  // CHECK-NEXT: 1 2 3
  a16 := make16(10);
  b16 := pass16(a16);
  print_bytes(b16, 16);
  // CHECK-NEXT: 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25
  a24 := make24(30);
  b24 := pass24(a24);
  print_bytes(b24, 24)
  // CHECK-NEXT: 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53
end.
