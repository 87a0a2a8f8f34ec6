// Local variables declared with an initial value hold it each time their
// routine starts: every kind of value (ordinal, 64-bit, real, short and
// long string, record, array, set, enumeration), in a nested routine, in
// each activation of a recursion and in every call of a function that
// changes its variable.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./initialised_locals | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./initialised_locals | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:0 5 abc short 2.50 12 79 1 z TRUE -1234567890123 TRUE
// CHECK-NEXT: inner 65535 5
// CHECK-NEXT:1 5 abc short 2.50 12 79 1 z TRUE -1234567890123 TRUE
// CHECK-NEXT: inner 65535 6
// CHECK-NEXT:2 5 abc short 2.50 12 79 1 z TRUE -1234567890123 TRUE
// CHECK-NEXT: inner 65535 7
// CHECK-NEXT:2 7 abcx 99
// CHECK-NEXT:1 6 abcx 99
// CHECK-NEXT:0 5 abcx 99
// CHECK-NEXT:20 20
// CHECK-EMPTY:
program initialised_locals;
{$mode objkzr}

type
  TPair = record a, b: LongInt; end;
  TColour = (red, green, blue);

procedure show(n: LongInt);
var
  x: LongInt = 5;
  s: string = 'abc';
  ss: ShortString = 'short';
  d: Double = 2.5;
  r: TPair = (a: 1; b: 2);
  arr: array[0..2] of Byte = (7, 8, 9);
  e: TColour = green;
  c: Char = 'z';
  b: Boolean = True;
  q: Int64 = -1234567890123;
  st: set of TColour = [red, blue];

  procedure inner;
  var k: Word = 65535;
  begin
    writeln(' inner ', k, ' ', x);
    k := 1;
  end;

begin
  writeln(n, ' ', x, ' ', s, ' ', ss, ' ', d:0:2, ' ', r.a, r.b, ' ', arr[0], arr[2], ' ', Ord(e), ' ', c, ' ', b,
          ' ', q, ' ', blue in st);
  x := x + n;
  s := s + 'x';
  r.a := 99;
  arr[0] := 0;
  inner;
  if n < 2 then show(n + 1);
  writeln(n, ' ', x, ' ', s, ' ', r.a);
end;

function doubled: LongInt;
var acc: LongInt = 10;
begin
  acc := acc * 2;
  doubled := acc;
end;

begin
  show(0);
  writeln(doubled, ' ', doubled);
end.
