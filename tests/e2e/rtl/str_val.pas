// Str of integers, reals, Booleans and enumerations into short and ansi
// strings with and without widths; Val of integers in every base prefix,
// of reals, of enumeration names in any case, and of
// bad texts, whose code is the position of the first bad character
// (overflow at the digit that overflows, a missing number past the end).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./str_val | FileCheck --match-full-lines --strict-whitespace %s
program str_val;

type
  TColour = (red, green, blue);

var
  e: TColour;
  s: ShortString;
  s4: string[4];
  a: AnsiString;
  i: LongInt;
  i64: Int64;
  q: QWord;
  d: Double;
  code: LongInt;

procedure show_int(const text: ShortString);
begin
  val(text, i, code);
  writeln('"', text, '" ', i, ' ', code);
end;

begin
  str(-1234, s);
  writeln('[', s, ']');
  str(77:6, s);
  writeln('[', s, ']');
  str(2.5:8:3, s);
  writeln('[', s, ']');
  str(123456, s4);
  writeln('[', s4, ']');
  str(-5:4, a);
  writeln('[', a, ']');
// CHECK:[-1234]
// CHECK-NEXT:[    77]
// CHECK-NEXT:[   2.500]
// CHECK-NEXT:[1234]
// CHECK-NEXT:[  -5]
  show_int('123');
  show_int('  -42');
  show_int('$ff');
  show_int('&17');
  show_int('%101');
  show_int('12x3');
  show_int('');
  show_int('-');
  show_int('2147483647');
  show_int('2147483648');
  show_int('-2147483648');
// CHECK-NEXT:"123" 123 0
// CHECK-NEXT:"  -42" -42 0
// CHECK-NEXT:"$ff" 255 0
// CHECK-NEXT:"&17" 15 0
// CHECK-NEXT:"%101" 5 0
// CHECK-NEXT:"12x3" 0 3
// CHECK-NEXT:"" 0 1
// CHECK-NEXT:"-" 0 2
// CHECK-NEXT:"2147483647" 2147483647 0
// CHECK-NEXT:"2147483648" 0 10
// CHECK-NEXT:"-2147483648" -2147483648 0
  val('-1', q, code);
  writeln(code);
  val('18446744073709551615', q, code);
  writeln(q, ' ', code);
  val('-9223372036854775808', i64, code);
  writeln(i64, ' ', code);
// CHECK-NEXT:1
// CHECK-NEXT:18446744073709551615 0
// CHECK-NEXT:-9223372036854775808 0
  str(green, s);
  writeln('[', s, ']');
  str(blue:6, s);
  writeln('[', s, ']');
  val('  BLUE', e, code);
  writeln(ord(e), ' ', code);
  val('purple', e, code);
  writeln(code);
// CHECK-NEXT:[green]
// CHECK-NEXT:[  blue]
// CHECK-NEXT:2 0
// CHECK-NEXT:1
  val('-2.5e3', d, code);
  writeln(d:0:1, ' ', code);
  val('1.5x', d, code);
  writeln(code);
  val('1e', d, code);
  writeln(code);
  a := '  0.125';
  val(a, d, code);
  writeln(d:0:3, ' ', code);
// CHECK-NEXT:-2500.0 0
// CHECK-NEXT:4
// CHECK-NEXT:3
// CHECK-NEXT:0.125 0
end.
