// A generated routine whose constants, once propagated (-O3), leave a
// constant on the left of an operation that the code generator cannot
// swap: it goes into a register, where it stopped qxc386 at an internal
// error.  The results are those of the unoptimised program.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./propagated_left_constant | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./propagated_left_constant | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O3 -FE%t -FU%t %s
// RUN: %run ./propagated_left_constant | FileCheck --match-full-lines %s
// CHECK: 3072 0 0 3072 0 9 3072 0 18 2048 1 0 2048 0 9 2048 1 18 1024 1 0 1024 0 9 1024 1 18 0 1 0 0 0 9 0 1 18 0 1 0 0 0 9 0 1 18 0 0 0 0 0 9 256 0 18 256 1 0 256 0 9 256 1 18
program propagated_left_constant;

var
  g0, g1, g2, g3: LongInt;

function f24(a, b: LongInt): LongInt;
var
  x, y, z, i: LongInt;
  c: Byte;
  w: Word;
  s: SmallInt;
  t: ShortInt;
  q: Int64;
begin
  x := a; y := b; z := a xor 10; i := 0;
  c := Byte(a); w := Word(b); s := SmallInt(a - b); t := ShortInt(b);
  q := a;
  if (w < 12) then begin
    g3 := (((y shr (y and 31)) - 65535) and ((g1 - y) shr ((t - 5) and 31)));
  end;
  i := 0;
  while i < 5 do begin
    g1 := ((g1 and a) and (z and (a div 3)));
    i := i + 1;
  end;
  z := (-($7FFFFFFF));
  y := (y shl (((w xor 12) mod (-(((x div 7) and 255) + 2))) and 31));
  s := SmallInt(((($7FFFFFFF xor z) + (65535 * g3)) shr 15));
  if ((((a or x) div (-(((g2 + 32767) and 255) + 2))) < g0) or (g0 <> 0)) then begin
    if ((a or g3) > s) then begin
      q := Int64(($7FFFFFFF and a)) * (w or x) + g1;
      x := x xor LongInt(q shr 10);
    end else begin
      s := SmallInt(ord((((w - t) div 10) > (g0 and (2 mod ((z and 255) + 1))))));
    end;
  end else begin
    q := Int64(z) * (y div 5) + g1;
    x := x xor LongInt(q shr 29);
  end;
  f24 := (((a - t) div 8) and ((-(a)) + (c mod ((c and 255) + 1))));
end;
var
  a, b: LongInt;
begin
  for a := -3 to 3 do
    for b := 0 to 2 do begin
      g0 := a; g1 := 5 + b; g2 := 3 - a; g3 := 9 * b;
      write(f24(a * 1000 + 17, b * 70 + 5), ' ', g1, ' ', g3, ' ');
    end;
  writeln;
end.
