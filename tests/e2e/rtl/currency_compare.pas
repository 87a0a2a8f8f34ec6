// Currency values compared with each other by every comparison, with
// integers and reals on either side, and sorted by comparison.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./currency_compare | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./currency_compare | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:110100 011010 110100 000111
// CHECK-NEXT:11111001
// CHECK-NEXT: -725 5 50 310 1200
// CHECK-EMPTY:
program currency_compare;

type
  TPair = record
    a, b: currency;
  end;

const
  pairs: array[1..4] of TPair = ((a: 1.5; b: 2.25), (a: 2.25; b: 2.25), (a: -0.0001; b: 0), (a: 1000000.0001; b: -1000000));

var
  prices: array[1..5] of currency;
  i, j, whole: integer;
  c, t: currency;
  r: real;

procedure flag(b: boolean);
begin
  if b then write('1') else write('0')
end;

begin
  { Each pair: <, <=, =, <>, >=, >. }
  for i := 1 to 4 do begin
    if i > 1 then write(' ');
    flag(pairs[i].a < pairs[i].b); flag(pairs[i].a <= pairs[i].b); flag(pairs[i].a = pairs[i].b);
    flag(pairs[i].a <> pairs[i].b); flag(pairs[i].a >= pairs[i].b); flag(pairs[i].a > pairs[i].b)
  end;
  writeln;
  { Against integers and reals, on either side. }
  c := 2.5;
  whole := 2;
  r := 2.5;
  flag(whole < c); flag(c > whole); flag(3 > c); flag(c = r); flag(r <= c); flag(2.75 < c); flag(c <> 2.5);
  flag(-c < 0);
  writeln;
  prices[1] := 3.1; prices[2] := 0.05; prices[3] := 12; prices[4] := 0.5; prices[5] := -7.25;
  for i := 1 to 4 do
    for j := i + 1 to 5 do
      if prices[j] < prices[i] then begin
        t := prices[i]; prices[i] := prices[j]; prices[j] := t
      end;
  for i := 1 to 5 do write(' ', trunc(prices[i] * 100));
  writeln;
end.
