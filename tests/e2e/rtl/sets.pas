// Sets larger than a register: constructors with single elements, ranges
// and variables, union, intersection, difference and symmetric difference,
// inclusion and equality, and the conversion between set types of other
// bases and sizes.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./sets | FileCheck --match-full-lines --strict-whitespace %s
program sets;

type
  TBig = set of Byte;
  TRange = set of 100..199;

var
  a, b, c: TBig;
  r: TRange;
  i, lo, hi: LongInt;

procedure show(const s: TBig);
var
  i: LongInt;
begin
  write('[');
  for i := 0 to 255 do
    if i in s then write(' ', i);
  writeln(' ]');
end;

begin
  i := 7;
  lo := 250;
  hi := 255;
  a := [1, 3, 200..203];
  b := a + [i] + [lo..hi];
  show(a);
  show(b);
// CHECK:[ 1 3 200 201 202 203 ]
// CHECK-NEXT:[ 1 3 7 200 201 202 203 250 251 252 253 254 255 ]
  show(a * [2..201]);
  show(b - a);
  c := [0, 1, 2, 3];
  show(a >< c);
// CHECK-NEXT:[ 3 200 201 ]
// CHECK-NEXT:[ 7 250 251 252 253 254 255 ]
// CHECK-NEXT:[ 0 2 200 201 202 203 ]
  writeln(a <= b, ' ', b <= a, ' ', b >= a, ' ', a = b, ' ', a <> b, ' ', a = a * b);
// CHECK-NEXT:TRUE FALSE TRUE FALSE TRUE TRUE
  c := [];
  writeln(c = [], ' ', c <= a, ' ', 0 in c);
// CHECK-NEXT:TRUE TRUE FALSE
  r := [100, 150..152, 199];
  a := r;
  show(a);
// CHECK-NEXT:[ 100 150 151 152 199 ]
  a := [99, 120, 200];
  r := a;
  for i := 100 to 199 do
    if i in r then write(i, ' ');
  writeln;
// CHECK-NEXT:120 
end.
