// Calls of routines marked inline are replaced by their bodies and give
// what the calls give: a unit's routines read back from its compiled file
// (one calling another), value parameters the body changes are copies, var
// parameters the caller's variables, arguments are evaluated once and in
// the order of a call, a constant result, exit with and without a value,
// and a body that divides by its argument: a constant 0 on a path that
// never runs compiles, and on a path that runs stops the program as the
// call would (status 200); so does a zero that constant propagation puts
// in a divisor (-OoCONSTPROP).  A routine of the unit that reads the unit's
// implementation, and one with an open array, stay calls.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -FU%t %{inputs}/inline_parts.pas
// RUN: %qxc -Fu%{inputs:units} -Fu%t -Fi%{inputs} -FU%t -FE%t -Aas -a %s
// RUN: %run ./inline_calls | FileCheck %s
// RUN: FileCheck --check-prefix=ASM %s < inline_calls.s
// RUN: %qxc -O2 -Fu%{inputs:units} -Fu%t -Fi%{inputs} -FU%t -FE%t -Aas -a %s
// RUN: %run ./inline_calls | FileCheck %s
// RUN: FileCheck --check-prefix=ASM %s < inline_calls.s
// RUN: %qxc -OoCONSTPROP -Fu%{inputs:units} -Fu%t -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./inline_calls | FileCheck %s
// RUN: %qxc -Fu%{inputs:units} -Fu%t -Fi%{inputs} -FU%t -FE%t -dDIV_ZERO %s
// RUN: %run ./inline_calls > zero.out; test $? -eq 200
// RUN: FileCheck --check-prefix=ZERO %s < zero.out
// RUN: %qxc -O2 -Fu%{inputs:units} -Fu%t -Fi%{inputs} -FU%t -FE%t -dDIV_ZERO %s
// RUN: %run ./inline_calls > zero.out; test $? -eq 200
// RUN: FileCheck --check-prefix=ZERO %s < zero.out
// CHECK:49
// CHECK-NEXT:25
// CHECK-NEXT:2
// CHECK-NEXT:1
// CHECK-NEXT:4
// CHECK-NEXT:15
// CHECK-NEXT:42
// CHECK-NEXT:21
// CHECK-NEXT:6
// CHECK-NEXT:3
// CHECK-NEXT:321
// CHECK-NEXT:7
// CHECK-NEXT:0
// CHECK-NEXT:5
// CHECK-NEXT:-1
// CHECK-NEXT:25
// CHECK-NEXT:12
// CHECK-NEXT:13
// CHECK-NEXT:6
// CHECK-NEXT:-9
// CHECK-NEXT:5
// CHECK-NOT:{{.}}
// ZERO:-9
// ZERO-NEXT:5
// ZERO-NEXT:-1
// ZERO-NOT:{{.}}
// ASM-LABEL: PASCALMAIN:
// ASM-NOT: {{(bl|call)[[:space:]]+[^[:space:]]*_\$\$_(SQUARE|SUM_SQUARES|SWAP|SPREAD|BUMP|DOUBLED|ADD3|DIGITS|SEVEN|POSITIVE|RATIO|QUOTIENT|CLEARED)\$}}
// ASM: {{(bl|call)[[:space:]]+}}INLINE_PARTS_$$_SCALED$INT64$$INT64
// ASM-NOT: {{(bl|call)[[:space:]]+[^[:space:]]*_\$\$_(SQUARE|SUM_SQUARES|SWAP|SPREAD|BUMP|DOUBLED|ADD3|DIGITS|SEVEN|POSITIVE|RATIO|QUOTIENT|CLEARED)\$}}
// ASM: {{(bl|call)[[:space:]]+}}P$INLINE_CALLS_$$_TOTAL$array_of_INT64$$INT64
// ASM-NOT: {{(bl|call)[[:space:]]+[^[:space:]]*_\$\$_(SQUARE|SUM_SQUARES|SWAP|SPREAD|BUMP|DOUBLED|ADD3|DIGITS|SEVEN|POSITIVE|RATIO|QUOTIENT|CLEARED)\$}}
// ASM: .size main
program inline_calls;
{$mode objkzr}{$inline on}
uses inline_parts;

{$I helper.inc}

var
  calls: Int64;

procedure bump(var x: Int64; by: Int64); inline;
begin
  x := x + by;
end;

function doubled(n: Int64): Int64; inline;
begin
  n := n * 2;
  doubled := n;
end;

function add3(a, b, c: Int64): Int64; inline;
begin
  add3 := a + b + c;
end;

function digits(a, b, c: Int64): Int64; inline;
begin
  digits := a * 100 + b * 10 + c;
end;

function next_value: Int64;
begin
  calls := calls + 1;
  next_value := calls;
end;

function seven: Int64; inline;
begin
  seven := 7;
end;

function positive(n: Int64): Int64; inline;
begin
  if n < 0 then exit(0);
  positive := n;
end;

procedure cleared(var x: Int64; keep: Boolean); inline;
begin
  if keep then exit;
  x := 0;
end;

function ratio(a, b: Int64): Int64; inline;
begin
  if b = 0 then exit(-1);
  ratio := a div b;
end;

function quotient(a, b: Int64): Int64; inline;
begin
  quotient := a div b;
end;

function total(const a: array of Int64): Int64; inline;
var
  i: LongInt;
begin
  total := 0;
  for i := 0 to high(a) do total := total + a[i];
end;

procedure guarded_division;
var
  d, r: Int64;
begin
  d := 0;
  r := 5;
  if d <> 0 then r := 100 div d;
  print_int(r);
end;

var
  v, w: Int64;
  p: TPair;

begin
  print_int(square(7));
  print_int(sum_squares(3, 4));
  v := 1;
  w := 2;
  swap(v, w);
  print_int(v);
  print_int(w);
  p.a := 9;
  p.b := 5;
  print_int(spread(p));
  v := 5;
  bump(v, 10);
  print_int(v);
  w := 21;
  print_int(doubled(w));
  print_int(w);
  calls := 0;
  print_int(add3(next_value, next_value, next_value));
  print_int(calls);
  calls := 0;
  print_int(digits(next_value, next_value, next_value));
  print_int(seven);
  print_int(positive(-4));
  print_int(positive(5));
  print_int(ratio(7, 0));
  print_int(ratio(50, 2));
  print_int(scaled(4));
  print_int(scaled_here(4));
  print_int(total([1, 2, 3]));
  v := -9;
  cleared(v, true);
  print_int(v);
  guarded_division;
{$ifdef DIV_ZERO}
  w := 6;
  print_int(ratio(w, 0));
  print_int(quotient(w, 0));
{$endif}
end.
