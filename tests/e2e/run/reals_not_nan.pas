// The negation of a floating-point ordering holds for a NaN: not (x < 1)
// is true when x is a NaN, so it is not the same as x >= 1, and the
// negation is kept; a negated equality is the inequality in every case.
// Each line tests not (x < y), not (x <= y), not (x > y), not (x >= y),
// not (x = y) and not (x <> y) as values, then as conditions, for Double
// and Single operands with a NaN on either side or on both.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./reals_not_nan | FileCheck --match-full-lines %s
// RUN: %qxc -O2 -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./reals_not_nan | FileCheck --match-full-lines %s
program reals_not_nan;
{$mode objkzr}
{$I helper.inc}

var
  zero, nan, one, half: Double;
  snan, sone, shalf: Single;

procedure flag(b: Boolean);
begin
  if b then print_char('1') else print_char('0')
end;

procedure chosen(b: Boolean);
begin
  if b then print_char('1') else print_char('0')
end;

procedure negated(x, y: Double);
begin
  flag(not (x < y)); flag(not (x <= y)); flag(not (x > y)); flag(not (x >= y));
  flag(not (x = y)); flag(not (x <> y));
  print_char(' ');
  if not (x < y) then chosen(True) else chosen(False);
  if not (x <= y) then chosen(True) else chosen(False);
  if not (x > y) then chosen(True) else chosen(False);
  if not (x >= y) then chosen(True) else chosen(False);
  if not (x = y) then chosen(True) else chosen(False);
  if not (x <> y) then chosen(True) else chosen(False);
  print_char(#10)
end;

procedure negated_single(x, y: Single);
begin
  flag(not (x < y)); flag(not (x <= y)); flag(not (x > y)); flag(not (x >= y));
  flag(not (x = y)); flag(not (x <> y));
  print_char(#10)
end;

begin
  zero := 0.0;
  one := 1.0;
  half := 0.5;
  nan := zero / zero;
  negated(half, one);
  negated(nan, one);
  negated(one, nan);
  negated(nan, nan);
  shalf := 0.5; sone := 1.0; snan := nan;
  negated_single(shalf, sone);
  negated_single(snan, sone);
  // A constant bound folds the same way.
  flag(not (nan < 1.0)); flag(not (nan >= 1.0)); flag(not (half < 1.0));
  print_char(#10)
  // CHECK:      001110 001110
  // CHECK-NEXT: 111110 111110
  // CHECK-NEXT: 111110 111110
  // CHECK-NEXT: 111110 111110
  // CHECK-NEXT: 001110
  // CHECK-NEXT: 111110
  // CHECK-NEXT: 110
end.
