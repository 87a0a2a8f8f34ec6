// Routines marked inline: their calls are replaced by their bodies where
// they may be (the main program calls none of them but the recursive
// call inside fact and the routine that uses its unit's implementation),
// and give the results of the calls: value
// parameters the body changes are copies, var parameters the caller's
// variables, arguments are evaluated once and in the order of a call, locals, an exit,
// strings, records, a method, one inline routine inside another, and a
// routine of another unit read from its compiled file.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs}/inlined -FU%t -FE%t -Aas -a %s
// RUN: %run ./inline_routines | FileCheck --match-full-lines --strict-whitespace %s
// RUN: FileCheck --check-prefix=ASM %s < inline_routines.s
// RUN: FileCheck --check-prefix=KEPT %s < inline_routines.s
// RUN: %rtl_qxc -Fu%{inputs}/inlined -FU%t -FE%t -O2 -Aas -a %s
// RUN: %run ./inline_routines | FileCheck --match-full-lines --strict-whitespace %s
// RUN: FileCheck --check-prefix=ASM %s < inline_routines.s
// RUN: FileCheck --check-prefix=KEPT %s < inline_routines.s
// CHECK:add3 10 bump 15
// CHECK-NEXT:doubled 42 21
// CHECK-NEXT:seven 14 clamp 9 100
// CHECK-NEXT:once 6 3 order 321 321
// CHECK-NEXT:positive 0 5
// CHECK-NEXT:hello world 11
// CHECK-NEXT:point 4 6
// CHECK-NEXT:counter 7
// CHECK-NEXT:hypot 25
// CHECK-NEXT:fact 120
// CHECK-NEXT:square 49 swap 2 1 scaled 12 13
// CHECK-NEXT:loop 285
// CHECK-EMPTY:
// ASM-LABEL: PASCALMAIN:
// ASM-NOT: {{(bl|call)[[:space:]]+[^[:space:]]*_\$\$_(ADD3|BUMP|DOUBLED|SEVEN|CLAMP|DIGITS|POSITIVE|GREET|MOVED|ADD|HYPOT_SQUARED|SQUARE|SWAP)\$}}
// ASM: .size main
// KEPT-LABEL: PASCALMAIN:
// KEPT: {{(bl|call)[[:space:]]+}}P$INLINE_ROUTINES_$$_CALLED_DIGITS$LONGINT$LONGINT$LONGINT$$LONGINT
// KEPT: {{(bl|call)[[:space:]]+}}P$INLINE_ROUTINES_$$_FACT$LONGINT$$LONGINT
// KEPT: {{(bl|call)[[:space:]]+}}INLINED_$$_SCALED$LONGINT$$LONGINT
// KEPT: .size main
program inline_routines;
{$mode objkzr}{$inline on}

uses inlined;

type
  TPoint = record
    x, y: LongInt;
  end;

  TCounter = class
    count: LongInt;
    procedure add(n: LongInt); inline;
  end;

var
  calls: LongInt;

function add3(a, b, c: LongInt): LongInt; inline;
begin
  add3 := a + b + c;
end;

procedure bump(var x: LongInt; by: LongInt); inline;
begin
  x := x + by;
end;

function doubled(n: LongInt): LongInt; inline;
begin
  n := n * 2;
  doubled := n;
end;

function seven: LongInt; inline;
begin
  result := 7;
end;

function clamp(a: LongInt): LongInt; inline;
var
  t: LongInt;
begin
  t := a * a;
  if t > 100 then t := 100;
  result := t;
end;

function next_value: LongInt;
begin
  inc(calls);
  next_value := calls;
end;

function digits(a, b, c: LongInt): LongInt; inline;
begin
  digits := a * 100 + b * 10 + c;
end;

function called_digits(a, b, c: LongInt): LongInt;
begin
  called_digits := a * 100 + b * 10 + c;
end;

function positive(n: LongInt): LongInt; inline;
begin
  if n < 0 then exit(0);
  positive := n;
end;

function greet(const s: AnsiString): AnsiString; inline;
begin
  result := 'hello ' + s;
end;

function moved(const p: TPoint; dx, dy: LongInt): TPoint; inline;
begin
  result.x := p.x + dx;
  result.y := p.y + dy;
end;

procedure TCounter.add(n: LongInt);
begin
  count := count + n;
end;

function hypot_squared(a, b: LongInt): LongInt; inline;
begin
  hypot_squared := square(a) + square(b);
end;

function fact(n: LongInt): LongInt; inline;
begin
  if n <= 1 then fact := 1 else fact := n * fact(n - 1);
end;

var
  v, w, i, sum: LongInt;
  s: AnsiString;
  p: TPoint;
  c: TCounter;

begin
  v := 5;
  w := add3(v, 2, 3);
  bump(v, 10);
  writeln('add3 ', w, ' bump ', v);
  w := 21;
  writeln('doubled ', doubled(w), ' ', w);
  writeln('seven ', seven + seven, ' clamp ', clamp(3), ' ', clamp(30));
  calls := 0;
  v := add3(next_value, next_value, next_value);
  w := calls;
  calls := 0;
  i := digits(next_value, next_value, next_value);
  calls := 0;
  writeln('once ', v, ' ', w, ' order ', i, ' ', called_digits(next_value, next_value, next_value));
  writeln('positive ', positive(-4), ' ', positive(5));
  s := 'world';
  s := greet(s);
  writeln(s, ' ', length(s));
  p.x := 1;
  p.y := 2;
  p := moved(p, 3, 4);
  writeln('point ', p.x, ' ', p.y);
  c := TCounter.Create;
  c.add(3);
  c.add(4);
  writeln('counter ', c.count);
  c.Free;
  writeln('hypot ', hypot_squared(3, 4));
  writeln('fact ', fact(5));
  v := 1;
  w := 2;
  swap(v, w);
  writeln('square ', square(7), ' swap ', v, ' ', w, ' scaled ', scaled(4), ' ', scaled_here(4));
  sum := 0;
  for i := 1 to 9 do sum := sum + square(i);
  writeln('loop ', sum);
end.
