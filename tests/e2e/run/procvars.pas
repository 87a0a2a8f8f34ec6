// Routine variables and method pointers run: a routine variable calls the
// Pascal routine or the external one it holds, also when passed as an
// argument, and a method pointer to a static method of an object calls it
// with that object as self.
// At -O2 the method pointer is a register variable: a pair of registers,
// of 32 bits each in qxc386.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./procvars | FileCheck %s
program procvars;
{$mode objkzr}
{$I helper.inc}

type
  TBinary = function(a, b: Int64): Int64;
  TShow = procedure(tag: Int64) of object;
  TPair = object
    first, second: Int64;
    procedure show(tag: Int64);
  end;

var
  f: TBinary;
  m: TShow;
  left, right: TPair;

function twice_sum(a, b: Int64): Int64;
begin
  twice_sum := add(add(a, b), add(a, b))
end;

procedure TPair.show(tag: Int64);
begin
  print_int(tag);
  print_bytes(self, 2)
end;

procedure apply(g: TBinary);
begin
  print_int(g(4, 5))
end;

begin
  f := @twice_sum;
  print_int(f(2, 3));
  apply(f);
  f := @add;
  print_int(f(1, 2));
  apply(f);
  // CHECK:      10
  // CHECK-NEXT: 18
  // CHECK-NEXT: 3
  // CHECK-NEXT: 9
  fill_bytes(left, 16, 1);
  fill_bytes(right, 16, 50);
  m := @left.show;
  m(7);
  m := @right.show;
  m(8)
  // CHECK-NEXT: 7
  // CHECK-NEXT: 1 2
  // CHECK-NEXT: 8
  // CHECK-NEXT: 50 51
end.
