// Inc and Dec of a variable held in registers (-O2) by an amount that
// passes the variable itself to a call, and Include and Exclude of a set so
// held with an element that does: the call's argument is a copy, and the
// variable changes where the code after the statement reads it.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./register_variable_updates | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./register_variable_updates | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O3 -FU%t -FE%t %s
// RUN: %run ./register_variable_updates | FileCheck --match-full-lines %s
// CHECK:      -124 15 12 -63
// CHECK-NEXT: -166 4294967292
// CHECK-NEXT: TRUE TRUE FALSE
program register_variable_updates;

type
  tsmall = set of 0..31;

var
  g: Int64;

function half(a: Int64): Int64;
begin
  half := a div 2
end;

function pick(s: tsmall): LongInt;
begin
  if 3 in s then pick := 5 else pick := 6
end;

procedure updates;
var
  v: Int64;
  w: LongInt;
  b: Byte;
  u: LongWord;
  s: tsmall;
begin
  v := -164;
  w := 10;
  b := 8;
  inc(v, half(v));
  inc(w, half(w));
  inc(b, half(b));
  dec(v, half(v) + 1);
  write(v + 0, ' ', w + 0, ' ', b + 0, ' ');
  dec(v, half(v) + 1);
  writeln(v);
  v := -164;
  inc(v, v mod g);
  u := 3;
  dec(u, half(u) + 6);
  writeln(v, ' ', u);
  s := [3, 7];
  include(s, pick(s));
  exclude(s, pick(s) + 2);
  writeln(5 in s, ' ', 3 in s, ' ', 7 in s)
end;

begin
  g := 3;
  updates
end.
