// Recursion runs: fib(25) through recursive calls, each with its own
// parameters and locals, the result through a var parameter.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./recursion | FileCheck %s
// The same module through the GNU assembler: the same output and code.
// RUN: mkdir -p as && %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: %run ./as/recursion | FileCheck %s
// RUN: %{i386_same_code} recursion.o as/recursion.o
// Position-independent code.
// RUN: mkdir -p pic && %qxc -Cg -Fu%{inputs:units} -Fi%{inputs} -FU%t/pic -FE%t/pic %s
// RUN: %run ./pic/recursion | FileCheck %s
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
