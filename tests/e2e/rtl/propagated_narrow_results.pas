// Constants propagated into expressions whose result goes to a narrower
// variable (-O3, or -OoCONSTPROP): a 64-bit shift whose operand the
// narrowing of the 32-bit result made 32 bits wide still shifts by counts
// above 31 (qxc386 stopped at an internal error, the count was taken
// modulo 32), and a folded value stored into a Word or a Byte keeps its
// low bits (qxc386's assembler refused the constant).  The results are
// those of the unoptimised program.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./propagated_narrow_results | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O3 -FE%t -FU%t %s
// RUN: %run ./propagated_narrow_results | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O1 -OoCONSTPROP -FE%t -FU%t %s
// RUN: %run ./propagated_narrow_results | FileCheck --match-full-lines %s
// CHECK:      0 56 1792 458752 
// CHECK-NEXT: 0 0 4294967291 4294967291 
// CHECK-NEXT: 60630 214 -4906 -42
program propagated_narrow_results;

procedure shifts;
var
  counts: array[0..3] of LongInt;
  r: LongWord;
  k: SmallInt = 7;
  m: SmallInt = -5;
  q: QWord;
  i: LongInt;
begin
  counts[0] := 39; counts[1] := 3; counts[2] := 8; counts[3] := 16;
  for i := 0 to 3 do begin
    q := 1;
    r := (q * k) shl (counts[i] and 63);
    write(r, ' ')
  end;
  writeln;
  for i := 0 to 3 do begin
    q := 1;
    r := ((q * m) shl ((counts[i] and 1) * 40 + 8)) shr 8;
    write(r, ' ')
  end;
  writeln
end;

procedure stores;
var
  big: Int64;
  w: Word;
  b: Byte;
  s: SmallInt;
  t: ShortInt;
begin
  big := 5;
  w := (3204704889824138781 - big) div 256;
  b := (3204704889824138781 - big) div 256;
  s := (3204704889824138781 - big) div 256;
  t := (3204704889824138781 - big) div 256;
  writeln(w, ' ', b, ' ', s, ' ', t)
end;

begin
  shifts;
  stores
end.
