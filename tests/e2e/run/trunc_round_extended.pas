// Trunc, Round, Int and Frac of an Extended or Comp value are exact for
// every value the type holds, also beyond the 53 bits of a Double: on i386
// 2^62 + 1 and 2^63 - 1 keep their last bits, a half rounds to even; where
// Extended is a Double the same program sees the Double's values.  The
// values are read at run time, so that no level computes them.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./trunc_round_extended > out 2> err
// RUN: FileCheck --check-prefix=%{best_real} %s < out
// RUN: count 0 < err
// EXTENDED:      4611686018427387905 4611686018427387905 -4611686018427387905
// EXTENDED-NEXT: 4611686018427387906 4611686018427387906 4611686018427387905 0.50
// EXTENDED-NEXT: 4611686018427387905 -4611686018427387905
// EXTENDED-NEXT: 9223372036854775807 9223372036854775807 -9223372036854775807
// EXTENDED-NEXT: 9223372036854775807 -9223372036854775807
// EXTENDED-NEXT: 2 -4 -2
// DOUBLE:      4611686018427387904 4611686018427387904 -4611686018427387904
// DOUBLE-NEXT: 4611686018427387904 4611686018427387904 4611686018427387904 0.00
// DOUBLE-NEXT: 4611686018427387904 -4611686018427387904
// DOUBLE-NEXT: 2 -4 -2
program trunc_round_extended;
{$mode objkzr}

var
  two62, big: Int64;
  e, half: Extended;
  c: Comp;
  code: LongInt;
begin
  val('4611686018427387904', two62, code);
  e := two62;
  e := e + 1;
  writeln(Trunc(e), ' ', Round(e), ' ', Trunc(-e));
  half := e + 0.5;
  writeln(Round(half), ' ', Round(half + 1), ' ', Trunc(Int(half)), ' ', Frac(half):0:2);
  c := two62 + 1;
  writeln(Trunc(c), ' ', Round(-c));
  if SizeOf(Extended) > SizeOf(Double) then begin
    e := two62;
    e := e * 2 - 1;
    writeln(Trunc(e), ' ', Round(e), ' ', Trunc(-e));
    big := High(Int64);
    c := big;
    writeln(Trunc(c), ' ', Round(-c));
  end;
  e := 2.5;
  half := -3.5;
  writeln(Round(e), ' ', Round(half), ' ', Trunc(half + 1.25));
end.
