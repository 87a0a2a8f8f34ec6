// Records of 3, 16 and 24 bytes run by value and as function results: the
// two smaller ones travel in registers, the 24-byte one by address with its
// result in memory the caller names in x8; a value parameter is a copy.
// REQUIRES: statement-codegen, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{tool_prefix}as -o prt0.o %S/Inputs/prt0.s && %{tool_prefix}as -o helper.o %S/Inputs/helper.s
// RUN: %qxc -Fu%S/../units/Inputs -Fi%S/Inputs -FU%t -FE%t %s
// RUN: %run ./records | FileCheck %s
program records;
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

// The parameter is the routine's own copy.
procedure overwrite3(r: T3);
begin
  fill_bytes(r, 3, 90);
  print_bytes(r, 3)
end;

procedure overwrite24(r: T24);
begin
  fill_bytes(r, 24, 200);
  print_bytes(r, 3)
end;

begin
  a3 := make3(1);
  b3 := pass3(a3);
  print_bytes(b3, 3);
  overwrite3(a3);
  print_bytes(a3, 3);
  // CHECK: 1 2 3
  // CHECK-NEXT: 90 91 92
  // CHECK-NEXT: 1 2 3
  a16 := make16(10);
  b16 := pass16(a16);
  print_bytes(b16, 16);
  // CHECK-NEXT: 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25
  a24 := make24(30);
  b24 := pass24(a24);
  print_bytes(b24, 24);
  overwrite24(b24);
  print_bytes(b24, 3)
  // CHECK-NEXT: 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53
  // CHECK-NEXT: 200 201 202
  // CHECK-NEXT: 30 31 32
end.
