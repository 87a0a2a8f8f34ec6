// Text of Extended values beyond the range of doubles: powers of two far
// above it, the largest Extended, the smallest normal one and denormals,
// written with the default width, with widths and by Str into short and
// ansi strings; an exponent of four digits takes its place from the
// fraction, so that the number fills the width where it can.  Overflow
// gives +Inf and -Inf.  The digits are those of the exact value, rounded
// half away from zero.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./extended_text | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./extended_text | FileCheck --match-full-lines --strict-whitespace %s
program extended_text;

var
  big, largest, smallest_normal, tiny, t: Extended;
  i: LongInt;
  s: ShortString;
  a: AnsiString;

begin
  big := 1;
  for i := 1 to 2000 do big := big * 2;
  { (2 - 2^-63) * 2^16383 }
  largest := 1;
  for i := 1 to 63 do largest := largest / 2;
  largest := 2 - largest;
  for i := 1 to 16383 do largest := largest * 2;
  smallest_normal := 1;
  for i := 1 to 16382 do smallest_normal := smallest_normal / 2;
  tiny := smallest_normal;
  for i := 1 to 63 do tiny := tiny / 2;
  writeln(big);
  writeln(-big);
  writeln(largest);
  writeln(smallest_normal);
  writeln(tiny);
  writeln(tiny * 3 * 32);
  writeln('[', big:12, ']');
  writeln('[', largest:12, ']');
  writeln('[', -tiny:9, ']');
  writeln('[', big:30, ']');
  Str(largest, s);
  writeln(s);
  Str(tiny:10, s);
  writeln(s);
  Str(big, a);
  writeln(a);
  t := largest * 2;
  writeln(t);
  writeln(-t);
  writeln(big / big:0:3)
end.

// CHECK: 1.148130695274255E+602
// CHECK-NEXT:-1.148130695274255E+602
// CHECK-NEXT: 1.189731495357232E+4932
// CHECK-NEXT: 3.362103143112094E-4932
// CHECK-NEXT: 3.645199531882475E-4951
// CHECK-NEXT: 3.499391550607176E-4949
// CHECK-NEXT:[ 1.1481E+602]
// CHECK-NEXT:[ 1.190E+4932]
// CHECK-NEXT:[-3.6E-4951]
// CHECK-NEXT:[        1.148130695274255E+602]
// CHECK-NEXT: 1.189731495357232E+4932
// CHECK-NEXT: 3.6E-4951
// CHECK-NEXT: 1.148130695274255E+602
// CHECK-NEXT:+Inf
// CHECK-NEXT:-Inf
// CHECK-NEXT:1.000
