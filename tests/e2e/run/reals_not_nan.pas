// The negation of a floating-point comparison with a NaN holds: not (x < 1)
// is true when x is a NaN, so it is not the same as x >= 1.
// The front end folds "not (a < b)" into "a >= b" for every kind of
// operand, reals too, which gives false here; until it keeps the not of a
// real comparison this test is expected to fail.
// XFAIL: *
// REQUIRES: statement-codegen, conversion-codegen, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{tool_prefix}as -o prt0.o %S/Inputs/prt0.s && %{tool_prefix}as -o helper.o %S/Inputs/helper.s
// RUN: %qxc -Fu%S/../units/Inputs -Fi%S/Inputs -FU%t -FE%t %s
// RUN: %run ./reals_not_nan | FileCheck %s
program reals_not_nan;
{$mode objkzr}
{$I helper.inc}

var
  zero, nan: Double;

procedure flag(b: Boolean);
begin
  if b then print_char('1') else print_char('0')
end;

procedure negated(x: Double);
begin
  flag(not (x < 1.0)); flag(not (x <= 1.0)); flag(not (x > 1.0)); flag(not (x >= 1.0));
  flag(not (x = 1.0)); flag(not (x <> 1.0));
  print_char(#10)
end;

begin
  zero := 0.0;
  nan := zero / zero;
  negated(0.5);
  negated(nan)
  // CHECK:      001101
  // CHECK-NEXT: 111110
end.
