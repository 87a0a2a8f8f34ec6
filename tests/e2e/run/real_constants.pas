// Real literals are the nearest double to their decimal text (the texts
// below are those that rounding through an extended first gets one unit
// in the last place wrong), written in code, as named constants and as
// typed constants, also where literals are held in extended precision.
// Literals folded together are computed in the widest real type (double, or
// extended on i386) and typed by their result, as a literal is: 1.0 / 3.0 is
// a third in that type (not in single, which holds 1.0 and 3.0 exactly), a
// sum that single holds exactly stays single; a type the program names
// (Single(1.0), a single variable) keeps its precision, also on the x87
// stack, which computes in extended precision.  An extended constant keeps
// all its digits in the program (-2/3 is written rounded up from them).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./real_constants | FileCheck --check-prefixes=CHECK,%{best_real} --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./real_constants | FileCheck --check-prefixes=CHECK,%{best_real} --match-full-lines --strict-whitespace %s
// CHECK:literal 0 7506AC5B262CA1FF 7506AC5B262CA1FF
// CHECK-NEXT:literal 1 663127B6828EB027 663127B6828EB027
// CHECK-NEXT:literal 2 0E8FD8169EDBBD9D 0E8FD8169EDBBD9D
// CHECK-NEXT:literal 3 397C24C61FE884C1 397C24C61FE884C1
// CHECK-NEXT:literal 4 5580C9C40D17B5FD 5580C9C40D17B5FD
// CHECK-NEXT:literal 5 13424FB1A7C5E359 13424FB1A7C5E359
// CHECK-NEXT:literal 6 54C94A62B782F5AF 54C94A62B782F5AF
// CHECK-NEXT:literal 7 000FFFFFFFFFFFFF 000FFFFFFFFFFFFF
// CHECK-NEXT:literal 8 0000000000000001 0000000000000001
// CHECK-NEXT:literal 9 7FEFFFFFFFFFFFFF 7FEFFFFFFFFFFFFF
// CHECK-NEXT:literal 10 45F8EE90FF6C373E 45F8EE90FF6C373E
// CHECK-NEXT:literal 11 3FD3333333333334 3FD3333333333334
// CHECK-NEXT:in code 7506AC5B262CA1FF 7506AC5B262CA1FF 0E8FD8169EDBBD9D
// CHECK-NEXT:named 7506AC5B262CA1FF 13424FB1A7C5E359
// CHECK-NEXT:folded 0 3FD5555555555555
// CHECK-NEXT:folded 1 3FD5555555555555
// DOUBLE-NEXT:folded 2 3FE5555555555556
// EXTENDED-NEXT:folded 2 3FE5555555555555
// CHECK-NEXT:folded 3 BFD5555555555555
// CHECK-NEXT:folded 4 3FE5555555555555
// CHECK-NEXT:folded 5 4170000010000000
// CHECK-NEXT:folded 6 3FF0000000000000
// CHECK-NEXT:folded 7 3FB999999999999A
// CHECK-NEXT:folded 8 3FF6666666666666
// CHECK-NEXT:folded 9 3FD5555555555555
// CHECK-NEXT:folded 10 3FD5555555555555
// DOUBLE-NEXT:folded 11 3FD5555555555556
// EXTENDED-NEXT:folded 11 3FD5555555555555
// CHECK-NEXT:single 3FD5555560000000 3FD5555560000000 3FD5555560000000
// DOUBLE-NEXT:sizes 8 4 4 8 4 8
// EXTENDED-NEXT:sizes 10 4 4 8 4 10
// DOUBLE-NEXT: 3.333333333333333E-001 -6.666666666666666E-001  1.677721700000000E+007
// EXTENDED-NEXT: 3.333333333333333E-001 -6.666666666666667E-001  1.677721700000000E+007
// CHECK-EMPTY:
program real_constants;

const
  texts = 12;
  // The literals and, below, their bits (the nearest doubles).
  literals: array[0..texts - 1] of Double = (
    5.319372648326541e255, 1822348117562805.4395e169, 1528207617789570.4210e-253,
    8672431152191845.5600e-47, 7520233132153860.8286e88, 6639760333772718.2764e-231,
    2765840746840720.2986e85, 2.2250738585072011e-308, 4.9406564584124654e-324,
    1.7976931348623157e308, 123456789012345678901234567890.0, 0.30000000000000004);
  nearest: array[0..texts - 1] of QWord = (
    $7506AC5B262CA1FF, $663127B6828EB027, $0E8FD8169EDBBD9D,
    $397C24C61FE884C1, $5580C9C40D17B5FD, $13424FB1A7C5E359,
    $54C94A62B782F5AF, $000FFFFFFFFFFFFF, $0000000000000001,
    $7FEFFFFFFFFFFFFF, $45F8EE90FF6C373E, $3FD3333333333334);

  big = 5.319372648326541e255;
  tiny = 6639760333772718.2764e-231;
  third = 1.0 / 3.0;
  two_thirds: Double = 2.0 / 3.0;

  folds = 12;
  folded: array[0..folds - 1] of Double = (
    1.0 / 3.0,                  { a third, not a single third }
    third,                      { through a named constant }
    1.0 - 1.0 / 3.0,            { folded twice }
    -1.0 / 3.0,                 { a negated literal }
    2.0 / 3,                    { a literal and an integer }
    0.5 + 16777216.0 + 0.5,     { 2^24 + 1: single holds neither step }
    0.25 * 4.0,                 { exact: single again, the same value }
    1.0 / 10.0,                 { 0.1 in double }
    (1.0 + 0.5) - 0.1,
    1.0 / 3.0 * 1.0,
    1 / 3 + 0.0,
    0.1 / 0.3);

function hex(q: QWord): ShortString;
const
  digits: array[0..15] of Char = '0123456789ABCDEF';
var
  i: LongInt;
begin
  hex := '';
  for i := 15 downto 0 do
    hex := hex + digits[(q shr (4 * i)) and 15];
end;

function bits(d: Double): ShortString;
begin
  bits := hex(PQWord(@d)^);
end;

var
  i: LongInt;
  d, e, f: Double;
  s: Single;
begin
  for i := 0 to texts - 1 do
    WriteLn('literal ', i, ' ', bits(literals[i]), ' ', hex(nearest[i]));

  d := 5.319372648326541e255;
  e := big;
  f := 1528207617789570.4210e-253;
  WriteLn('in code ', bits(d), ' ', bits(e), ' ', bits(f));
  WriteLn('named ', bits(big), ' ', bits(tiny));

  for i := 0 to folds - 1 do
    WriteLn('folded ', i, ' ', bits(folded[i]));

  { A type the program names keeps its precision. }
  d := Single(1.0) / Single(3.0);
  s := 3.0;
  e := 1.0 / s;
  s := 1.0;
  f := s / 3.0;
  WriteLn('single ', bits(d), ' ', bits(e), ' ', bits(f));
  WriteLn('sizes ', SizeOf(1.0 / 3.0), ' ', SizeOf(1.0 / 4.0), ' ', SizeOf(Single(1.0) / Single(3.0)), ' ',
          SizeOf(two_thirds), ' ', SizeOf(0.5 + 0.25), ' ', SizeOf(0.1 + 0.2));
  WriteLn(1.0 / 3.0, ' ', -2.0 / 3.0, ' ', 0.5 + 16777216.0 + 0.5);
end.
