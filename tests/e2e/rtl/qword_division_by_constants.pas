// QWord div and mod by constants whose top bit is set (all ones, 2^63,
// 2^63 + 1, 2^64 - 8) and by a few ordinary ones equal the same operations
// by the divisor held in a variable, on dividends at both ends of the range
// and around the divisors: an all-ones divisor is 2^64 - 1, not -1, and a
// divisor 2^64 - 8 is no power of two.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./qword_division_by_constants | FileCheck --match-full-lines %s
// CHECK-NOT: mismatch
// CHECK: 90 checks
program qword_division_by_constants;

var
  checks: LongInt;

procedure check(d, x, q, r: QWord);
begin
  Inc(checks);
  if (q <> x div d) or (r <> x mod d) then
    writeln('mismatch: ', x, ' by ', d, ': ', q, ' ', r, ' instead of ', x div d, ' ', x mod d)
end;

const
  Dividends: array[0..8] of QWord = (0, 1, 5, 9223372036854775807, 9223372036854775808, 9223372036854775809,
    18446744073709551607, 18446744073709551614, 18446744073709551615);

var
  i: LongInt;
  x: QWord;
begin
  checks := 0;
  for i := Low(Dividends) to High(Dividends) do begin
    x := Dividends[i];
    check(18446744073709551615, x, x div 18446744073709551615, x mod 18446744073709551615);
    check(18446744073709551608, x, x div 18446744073709551608, x mod 18446744073709551608);
    check(9223372036854775808, x, x div 9223372036854775808, x mod 9223372036854775808);
    check(9223372036854775809, x, x div 9223372036854775809, x mod 9223372036854775809);
    check(4294967295, x, x div 4294967295, x mod 4294967295);
    check(4294967296, x, x div 4294967296, x mod 4294967296);
    check(7, x, x div 7, x mod 7);
    check(1000000007, x, x div 1000000007, x mod 1000000007);
    check(3, x, x div 3, x mod 3);
    check(2, x, x div 2, x mod 2)
  end;
  writeln(checks, ' checks')
end.
