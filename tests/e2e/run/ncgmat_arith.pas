// div, mod, unary minus, the shifts and not run: a division truncates
// toward zero and the remainder takes the dividend's sign, constant shift
// counts are taken modulo the operand's width, and the checks of a zero
// divisor and of the lowest value divided by -1 end the program.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t/values %t/zero %t/lowest %t/constant && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t/values -FE%t/values -al %s
// RUN: %run ./values/ncgmat_arith | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < values/ncgmat_arith.s
// RUN: %qxc -dZERO -Fu%{inputs:units} -Fi%{inputs} -FU%t/zero -FE%t/zero %s
// RUN: %run ./zero/ncgmat_arith > zero.out; test $? -eq 200
// RUN: FileCheck --check-prefix=ZERO %s < zero.out
// RUN: %qxc -dLOWEST -Fu%{inputs:units} -Fi%{inputs} -FU%t/lowest -FE%t/lowest %s
// RUN: %run ./lowest/ncgmat_arith > lowest.out; test $? -eq 215
// RUN: FileCheck --check-prefix=LOWEST %s < lowest.out
// RUN: %qxc -dCONSTANT -Fu%{inputs:units} -Fi%{inputs} -FU%t/constant -FE%t/constant %s
// RUN: %run ./constant/ncgmat_arith | FileCheck --check-prefix=CONSTANT %s
program ncgmat_arith;
{$mode objkzr}
{$I helper.inc}

var
  a, b, c: Int64;
  d: Double;
  t: Boolean;

begin
{$if defined(ZERO)}
  // The quotient is taken first; the check of the divisor follows it.
  a := 5;
  b := 0;
  print_int(1);
  c := a div b;
  print_int(c);
  // ZERO: 1
  // ZERO-NOT: {{.}}
{$elseif defined(LOWEST)}
  {$Q+}
  a := sub(-9223372036854775807, 1);
  b := -1;
  print_int(a mod 3);
  print_int(a div b);
  // LOWEST: -2
  // LOWEST-NOT: {{.}}
{$elseif defined(CONSTANT)}
  {$Q+}
  // Neither a zero check nor an overflow check for a constant divisor
  // other than -1.
  a := sub(-9223372036854775807, 1);
  print_int(a div 2);
  print_int(a mod 2);
  // CONSTANT: -4611686018427387904
  // CONSTANT-NEXT: 0
{$else}
  // ASM-LABEL: print_int(a div b);
  // ASM: sdiv x{{[0-9]+}},x[[A:[0-9]+]],x[[B:[0-9]+]]
  // ASM-NEXT: cmp x[[B]],#0
  // ASM-NEXT: b.ne
  // ASM-NEXT: bl KZR_DIVBYZERO
  a := -9; b := 8;
  print_int(a div b);
  print_int(a mod b);
  print_int(sub(0, 9) div 8);
  print_int(sub(0, 9) mod 8);
  print_int(9 div b);
  print_int(sub(0, 9) mod sub(0, 8));
  // CHECK: -1
  // CHECK-NEXT: -1
  // CHECK-NEXT: -1
  // CHECK-NEXT: -1
  // CHECK-NEXT: 1
  // CHECK-NEXT: -1

  // A constant divisor: the division and, for mod, one msub; no check.
  // ASM-LABEL: print_int(a mod 8);
  // ASM-NOT: KZR_DIVBYZERO
  // ASM: sdiv x[[Q:[0-9]+]],x[[N:[0-9]+]],x[[D:[0-9]+]]
  // ASM-NEXT: msub x[[Q]],x[[Q]],x[[D]],x[[N]]
  // ASM-NOT: KZR_DIVBYZERO
  // ASM: print_int(-a);
  print_int(a mod 8);
  print_int(-a);
  // CHECK-NEXT: -1
  // CHECK-NEXT: 9

  // Constant counts modulo 64; a count in a register modulo 64 too, as the
  // processor takes it.
  c := 1;
  print_int(c shl 65);
  print_int(a shr 60);
  print_int(c shl 63);
  b := 3;
  print_int(a shl b);
  print_int(c shl add(b, 61));
  // CHECK-NEXT: 2
  // CHECK-NEXT: 15
  // CHECK-NEXT: -9223372036854775808
  // CHECK-NEXT: -72
  // CHECK-NEXT: 1

  print_int(not a);
  print_int(not c);
  // CHECK-NEXT: 8
  // CHECK-NEXT: -2

  // not of a Boolean in memory and of a call's result.
  t := less(a, b);
  t := not t;
  if t then print_int(1) else print_int(0);
  if not less(b, a) then print_int(1) else print_int(0);
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1

  // Negating a double flips only its sign.
  // ASM-LABEL: d := -d;
  // ASM: fneg d{{[0-9]+}},d{{[0-9]+}}
  d := 2.5;
  d := -d;
  print_double(d);
  d := -d;
  print_double(d);
  // CHECK-NEXT: -2500
  // CHECK-NEXT: 2500
{$endif}
end.
