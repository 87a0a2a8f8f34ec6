// Run-time checks run: with {$Q+} an overflowing +, -, * and the lowest
// Int64 divided by a variable -1 reach KZR_OVERFLOW (status 215), a
// division by the constant 2 has no check; a variable divisor of 0 reaches
// KZR_DIVBYZERO (status 200) after the division, a constant divisor has no
// test; with {$R+} a value out of a Byte's range reaches kzr_rangeerror
// (status 201).  Each failing case is its own build; the output stops
// where the check fires.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./checks | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < checks.s
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dOVF_ADD %s
// RUN: %run ./checks > add.out; test $? -eq 215
// RUN: FileCheck --check-prefix=FIRED %s < add.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dOVF_SUB %s
// RUN: %run ./checks > sub.out; test $? -eq 215
// RUN: FileCheck --check-prefix=FIRED %s < sub.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dOVF_MUL %s
// RUN: %run ./checks > mul.out; test $? -eq 215
// RUN: FileCheck --check-prefix=FIRED %s < mul.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dOVF_DIV %s
// RUN: %run ./checks > div.out; test $? -eq 215
// RUN: FileCheck --check-prefix=FIRED %s < div.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dDIV_ZERO %s
// RUN: %run ./checks > zero.out; test $? -eq 200
// RUN: FileCheck --check-prefix=FIRED %s < zero.out
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -dRANGE %s
// RUN: %run ./checks > range.out; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < range.out
program checks;
{$mode objkzr}
{$I helper.inc}

var
  highest, lowest, one, minus1, zero, r: Int64;
  b: Byte;

{$Q+}
procedure add_checked(x, y: Int64);
begin
  r := x + y;
  print_int(r)
end;

procedure sub_checked(x, y: Int64);
begin
  r := x - y;
  print_int(r)
end;

procedure mul_checked(x, y: Int64);
begin
  r := x * y;
  print_int(r)
end;

procedure div_checked(x, y: Int64);
begin
  r := x div y;
  print_int(r)
end;

// The lowest value divided by the constant 2 cannot overflow: no check.
procedure div_by_2(x: Int64);
begin
  r := x div 2;
  print_int(r)
end;
// ASM-LABEL: {{^}}P$CHECKS_$$_DIV_BY_2$
// ASM-NOT:   KZR_OVERFLOW
// ASM-NOT:   KZR_DIVBYZERO
// ASM:       ret
{$Q-}

// The divisor is tested after the division, which gives 0 and does not trap.
procedure div_variable(x, y: Int64);
begin
  r := x div y;
  print_int(r)
end;
// ASM-LABEL: {{^}}P$CHECKS_$$_DIV_VARIABLE$
// ASM:       sdiv
// ASM-NEXT:  cmp x{{[0-9]+}},#0
// ASM-NEXT:  b.ne
// ASM:       bl KZR_DIVBYZERO
// ASM-NOT:   KZR_OVERFLOW
// ASM:       ret

procedure div_constant(x: Int64);
begin
  r := x div 7;
  print_int(r);
  r := x mod 7;
  print_int(r)
end;
// ASM-LABEL: {{^}}P$CHECKS_$$_DIV_CONSTANT$
// ASM-NOT:   KZR_DIVBYZERO
// ASM:       ret

{$R+}
procedure narrow_checked(x: Int64);
begin
  b := x;
  print_int(b)
end;
{$R-}

begin
  highest := High(Int64);
  lowest := Low(Int64);
  one := 1;
  minus1 := -1;
  zero := 0;
  print_int(1);
  // Inside the range the checked operations compute as usual.
  add_checked(highest - 1, one);
  sub_checked(lowest + 1, one);
  mul_checked(highest div 2, 2);
  div_checked(lowest, one);
  div_checked(highest, minus1);
  div_by_2(lowest);
  div_variable(-9, 8);
  div_constant(-50);
  narrow_checked(255);
  // CHECK:      1
  // CHECK-NEXT: 9223372036854775807
  // CHECK-NEXT: -9223372036854775808
  // CHECK-NEXT: 9223372036854775806
  // CHECK-NEXT: -9223372036854775808
  // CHECK-NEXT: -9223372036854775807
  // CHECK-NEXT: -4611686018427387904
  // CHECK-NEXT: -1
  // CHECK-NEXT: -7
  // CHECK-NEXT: -1
  // CHECK-NEXT: 255
  // FIRED:      {{^}}255{{$}}
  // FIRED-NOT:  {{.}}
{$ifdef OVF_ADD}
  add_checked(highest, one);
{$endif}
{$ifdef OVF_SUB}
  sub_checked(lowest, one);
{$endif}
{$ifdef OVF_MUL}
  mul_checked(highest, 2);
{$endif}
{$ifdef OVF_DIV}
  div_checked(lowest, minus1);
{$endif}
{$ifdef DIV_ZERO}
  div_variable(5, zero);
{$endif}
{$ifdef RANGE}
  narrow_checked(256);
{$endif}
  print_int(2)
  // CHECK-NEXT: 2
end.
