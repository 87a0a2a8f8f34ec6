// Recursion runs: fib(25) through recursive calls, each with its own
// parameters and locals, the result through a var parameter.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%S/../units/Inputs -Fi%S/Inputs -FU%t -FE%t %s
// RUN: %run ./recursion | FileCheck %s
program recursion;
{$mode objkzr}
{$I helper.inc}

var
  r: Int64;

procedure fib(n: Int64; var value: Int64);
var a, b: Int64;
begin
  if less(n, 2) then
    value := n
  else begin
    fib(sub(n, 1), a);
    fib(sub(n, 2), b);
    value := add(a, b)
  end
end;

begin
  fib(25, r);
  print_int(r);
  // CHECK: 75025
  fib(1, r);
  print_int(r)
  // CHECK-NEXT: 1
end.
