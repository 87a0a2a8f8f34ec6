// Bit-packed arrays and records whose elements or fields of a 64-bit type
// take more than 32 bits (33, 34, 40, 47, 63), signed and unsigned, beside
// narrow ones (5 and 20 bits), read and written through variable and
// constant indices: each
// operation is done on a plain array too, and after each step every element
// of the packed one must equal the plain one's (the neighbours of a written
// element keep their values).  The program prints the steps that differ
// and a sum.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./bitpacked_wide_elements | FileCheck --match-full-lines %s
// CHECK: all equal
// CHECK-NEXT: sum -197245395665891
program bitpacked_wide_elements;
{$mode objkzr}

type
  T33 = 0..8589934591;                       // 33 bits
  TS34 = -8589934592..8589934591;            // 34 bits, signed
  T40 = 0..1099511627775;                    // 40 bits
  TS47 = -70368744177664..70368744177663;    // 47 bits, signed
  T63 = 0..4611686018427387903;              // 63 bits
  TS5 = -16..15;                             // 5 bits
  T20 = 0..1048575;                          // 20 bits

  TRec = bitpacked record
    flag: Boolean;
    a: T33;
    b: 0..7;
    c: TS47;
    d: TS5;
    e: T63;
  end;

const
  N = 12;

var
  p33: bitpacked array[0..N - 1] of T33;
  q33: array[0..N - 1] of Int64;
  p34: bitpacked array[1..N] of TS34;
  q34: array[1..N] of Int64;
  p40: bitpacked array[0..N - 1] of T40;
  q40: array[0..N - 1] of Int64;
  p47: bitpacked array[0..N - 1] of TS47;
  q47: array[0..N - 1] of Int64;
  p63: bitpacked array[0..N - 1] of T63;
  q63: array[0..N - 1] of Int64;
  p5: bitpacked array[0..N - 1] of TS5;
  q5: array[0..N - 1] of Int64;
  p20: bitpacked array[0..N - 1] of T20;
  q20: array[0..N - 1] of Int64;
  r: array[0..2] of TRec;
  failures: LongInt;
  sum: Int64;

procedure check(const step: string);
var i: LongInt; bad: Boolean;
begin
  bad := False;
  for i := 0 to N - 1 do
    if (p33[i] <> q33[i]) or (p34[i + 1] <> q34[i + 1]) or (p40[i] <> q40[i]) or (p47[i] <> q47[i]) or
       (p63[i] <> q63[i]) or (p5[i] <> q5[i]) or (p20[i] <> q20[i]) then begin
      writeln(step, ': element ', i, ' ', p33[i], ' ', p34[i + 1], ' ', p40[i], ' ', p47[i], ' ', p63[i], ' ',
              p5[i], ' ', p20[i]);
      bad := True
    end;
  if bad then Inc(failures)
end;

procedure put(i: LongInt; v: Int64);
begin
  p33[i] := v and 8589934591;          q33[i] := v and 8589934591;
  p34[i + 1] := (v and 8589934591) - 4294967296; q34[i + 1] := (v and 8589934591) - 4294967296;
  p40[i] := v and 1099511627775;       q40[i] := v and 1099511627775;
  p47[i] := (v and 70368744177663) - 35184372088832; q47[i] := (v and 70368744177663) - 35184372088832;
  p63[i] := v and 4611686018427387903; q63[i] := v and 4611686018427387903;
  p5[i] := (v and 15) - 8;             q5[i] := (v and 15) - 8;
  p20[i] := v and 1048575;             q20[i] := v and 1048575
end;

var
  i, j: LongInt;
  v, w: Int64;
begin
  failures := 0;
  for i := 0 to N - 1 do put(i, 0);
  check('zero');
  // Every bit pattern edge: all ones, alternating, the top bit set.
  v := $5A5A5A5A5A5A5A5A;
  for i := 0 to N - 1 do begin
    put(i, v);
    v := v * 6364136223846793005 + 1442695040888963407
  end;
  check('fill');
  put(5, -1);
  check('ones');
  put(6, 0);
  check('zero in the middle');
  // Constant indices.
  p33[3] := 8589934591;   q33[3] := 8589934591;
  p34[4] := -8589934592;  q34[4] := -8589934592;
  p40[0] := 1099511627775; q40[0] := 1099511627775;
  p47[N - 1] := -1;       q47[N - 1] := -1;
  p63[7] := 4611686018427387903; q63[7] := 4611686018427387903;
  p5[9] := -16;           q5[9] := -16;
  p20[10] := 1048575;     q20[10] := 1048575;
  check('constant indices');
  // Copies between elements and elements as operands.
  for i := 0 to N - 2 do begin
    j := N - 1 - i;
    p33[i] := p33[j]; q33[i] := q33[j];
    p47[j] := p47[i] div 2; q47[j] := q47[i] div 2;
    p40[i] := (p40[i] + 12345) and 1099511627775; q40[i] := (q40[i] + 12345) and 1099511627775;
    p63[i] := p63[i] xor p40[j]; q63[i] := q63[i] xor q40[j];
    p20[i] := (p20[i] + p20[j]) and 1048575; q20[i] := (q20[i] + q20[j]) and 1048575
  end;
  check('copies');
  if (p34[5] < 0) = (q34[5] < 0) then writeln('all equal') else writeln('sign differs');
  // Fields of bit-packed records.
  for i := 0 to 2 do begin
    r[i].flag := Odd(i);
    r[i].a := 8589934591 - i;
    r[i].b := i + 3;
    r[i].c := -70368744177664 + i;
    r[i].d := i - 16;
    r[i].e := 4611686018427387903 - i * 1000
  end;
  sum := 0;
  for i := 0 to 2 do begin
    w := r[i].a + r[i].b + r[i].c + r[i].d + r[i].e div 1000000;
    sum := sum + w;
    if r[i].flag <> Odd(i) then writeln('flag ', i)
  end;
  for i := 0 to N - 1 do
    sum := sum + p33[i] div 65536 + p20[i] + p5[i];
  if failures <> 0 then writeln(failures, ' steps differ');
  writeln('sum ', sum)
end.
