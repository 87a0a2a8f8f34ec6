// Reals as text and back are exact: the digits written are those of the
// double's exact value, rounded half away from zero at the last one shown
// (17 significant digits at most, zeros after them); a text read is the
// nearest double (ties to even), also halfway between two subnormals, for
// the decimal whose double is hardest to find, beyond 2^53 and with more
// digits than are kept; beyond the largest value of the widest real (a
// double, the x87 extended on i386) Val gives a code, under the smallest 0.  Built without optimisation and with -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./real_digits > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s && %run ./real_digits | cmp - out.txt
program real_digits;

{ The values by their bits: decimal literals are not what is tested. }
const
  count = 10;

var
  i: LongInt;
  q: QWord;
  x: Double;
  s: ShortString;
  code: LongInt;

function value_of(k: LongInt): QWord;
begin
  case k of
    0: value_of := $3FB999999999999A;   { 0.1 }
    1: value_of := $3FD5555555555555;   { 1/3 }
    2: value_of := $0000000000000001;   { the smallest subnormal }
    3: value_of := $7FEFFFFFFFFFFFFF;   { the largest double }
    4: value_of := $0010000000000000;   { the smallest normal double }
    5: value_of := $BFE26A09E667F3BC;   { a last digit that 17 decimals round up }
    6: value_of := $43118B54F22AEB03;   { 1234567890123456.75 }
    7: value_of := $4415AF1D78B58C40;   { 1e20 }
    8: value_of := $44B52D02C7E14AF6;   { about 1e23, just below }
    9: value_of := $3FC0000000000000;   { 0.125 }
  else
    value_of := 0;
  end;
end;

begin
  for i := 0 to count - 1 do begin
    q := value_of(i);
    x := PDouble(@q)^;
    writeln(x, '|', x:0:20, '|', x:10, '|', x:0:2);
  end;
  { Texts of the hard cases of reading: halfway between two doubles, just
    above and below it, beyond the largest and under the smallest. }
  for i := 1 to 7 do begin
    case i of
      1: s := '2.4703282292062327e-324';
      2: s := '2.4703282292062328e-324';
      3: s := '5.319372648326541e255';
      4: s := '9007199254740993';
      5: s := '1.7976931348623158e308';
      6: s := '1e-400';
      7: s := '0.30000000000000000000000000000000000000000000001';
    end;
    val(s, x, code);
    writeln(s, ' ', PQWord(@x)^, ' ', code);
  end;
  val('1.7976931348623159e4932', x, code);
  writeln('beyond ', code);
end.
// CHECK: 1.000000000000000E-001|0.10000000000000001000| 1.00E-001|0.10
// CHECK-NEXT: 3.333333333333333E-001|0.33333333333333331000| 3.33E-001|0.33
// CHECK-NEXT: 4.940656458412465E-324|0.00000000000000000000| 4.94E-324|0.00
// CHECK-NEXT: 1.797693134862316E+308|179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000| 1.80E+308|179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000
// CHECK-NEXT: 2.225073858507201E-308|0.00000000000000000000| 2.23E-308|0.00
// CHECK-NEXT:-5.754441738241591E-001|-0.57544417382415913000|-5.75E-001|-0.58
// CHECK-NEXT: 1.234567890123457E+015|1234567890123456.80000000000000000000| 1.23E+015|1234567890123456.80
// CHECK-NEXT: 1.000000000000000E+020|100000000000000000000.00000000000000000000| 1.00E+020|100000000000000000000.00
// CHECK-NEXT: 9.999999999999999E+022|99999999999999992000000.00000000000000000000| 1.00E+023|99999999999999992000000.00
// CHECK-NEXT: 1.250000000000000E-001|0.12500000000000000000| 1.25E-001|0.13
// CHECK-NEXT:2.4703282292062327e-324 0 0
// CHECK-NEXT:2.4703282292062328e-324 1 0
// CHECK-NEXT:5.319372648326541e255 8432616859780293119 0
// CHECK-NEXT:9007199254740993 4845873199050653696 0
// CHECK-NEXT:1.7976931348623158e308 9218868437227405311 0
// CHECK-NEXT:1e-400 0 0
// CHECK-NEXT:0.30000000000000000000000000000000000000000000001 4599075939470750515 0
// CHECK-NEXT:beyond 23
