// An array of const passes each element tagged: an integer 0, a character
// 2, a pointer 5 and a short string 4, with the value or, for the string,
// its address.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./array_of_const | FileCheck %s
// The same module through the GNU assembler: the same output and code.
// RUN: mkdir -p as && %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: %run ./as/array_of_const | FileCheck %s
// RUN: %{i386_same_code} array_of_const.o as/array_of_const.o
program array_of_const;
{$mode objkzr}
{$I helper.inc}

var
  i: LongInt;
  c: Char;
  p: Pointer;
  s: ShortString;

begin
  i := 42;
  c := 'c';
  p := nil;
  s := 'h';
  print_tags([i, c, p, s]);
  // CHECK:      0 42
  // CHECK-NEXT: 2 c
  // CHECK-NEXT: 5 0
  // CHECK-NEXT: 4 h
  print_tags([-7, 'z'])
  // CHECK-NEXT: 0 -7
  // CHECK-NEXT: 2 z
end.
