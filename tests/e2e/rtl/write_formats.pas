// Write and WriteLn of every kind of value with and without a field width,
// and reals with a precision: integers and strings right-justified in the
// width and never cut, Booleans and enumerations by name, reals in the
// exponent form whose digits fill the width (all of them by default) or in
// fixed form with the precision's decimals, rounded half away from zero.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./write_formats | FileCheck --match-full-lines --strict-whitespace %s
program write_formats;

type
  TColour = (red, green, blue);
  TPart = green..blue;
  TSparse = (low = 1, middle = 5, high = 40);

var
  i: LongInt;
  i64: Int64;
  q: QWord;
  b: Byte;
  c: Char;
  d: Double;
  s: ShortString;
  e: TColour;
  p: TPart;
  sp: TSparse;

begin
  i := -42;
  i64 := -9223372036854775807 - 1;
  q := 18446744073709551615;
  b := 7;
  writeln('[', i, '][', i:6, '][', i:1, '][', b:3, ']');
  writeln(i64);
  writeln(q);
// CHECK:[-42][   -42][-42][  7]
// CHECK-NEXT:-9223372036854775808
// CHECK-NEXT:18446744073709551615

  c := 'x';
  s := 'short';
  writeln('[', c, '][', c:3, '][', s, '][', s:8, '][', s:2, ']');
  writeln('[', true, '][', false:7, ']');
// CHECK-NEXT:[x][  x][short][   short][short]
// CHECK-NEXT:[TRUE][  FALSE]

  e := blue;
  p := green;
  sp := middle;
  writeln(e, ' ', p, ' ', sp, ' [', e:6, '] ', ord(sp));
// CHECK-NEXT:blue green middle [  blue] 5

  d := 3.14159;
  writeln(d);
  writeln(-d);
  writeln(d:12);
  writeln(d:1);
  writeln(1.0e100, ' ', 2.5e-7);
// CHECK-NEXT: 3.141590000000000E+000
// CHECK-NEXT:-3.141590000000000E+000
// CHECK-NEXT: 3.1416E+000
// CHECK-NEXT: 3.1E+000
// CHECK-NEXT: 1.000000000000000E+100  2.500000000000000E-007

  writeln('[', d:10:3, '][', d:0:0, '][', -d:8:2, '][', 0.125:0:2, '][', -0.001:0:2, ']');
  writeln('[', 9.9999:0:2, '][', 1234567.0:0:1, '][', 0.5:0:0, '][', 1.0e-20:0:3, ']');
// CHECK-NEXT:[     3.142][3][   -3.14][0.13][0.00]
// CHECK-NEXT:[10.00][1234567.0][1][0.000]
end.
