// Constant expressions of 64-bit operands fold to what the same operations
// give at run time: each line shows the folded value and the value computed
// from variables of the same types.  A QWord result stays unsigned through
// the operations that follow (shifts into the top bit, division, a
// difference below zero), an Int64 one wraps into the sign bit (also the
// bits of `or`, `xor` and `and` of Int64 operands shifted); a counting
// loop whose start only becomes constant while it is compiled does not run
// when the start lies beyond the end.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./folded_64bit | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./folded_64bit | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:or 4611686018427387904 4611686018427387904
// CHECK-NEXT:add 4611686018427387904 4611686018427387904
// CHECK-NEXT:and 4611686018427387904 4611686018427387904
// CHECK-NEXT:xor 4611686018427387904 4611686018427387904
// CHECK-NEXT:sub 6148914691236517204 6148914691236517204
// CHECK-NEXT:div 4611686018427387904 4611686018427387904
// CHECK-NEXT:mod 4611686018427387904 4611686018427387904
// CHECK-NEXT:big 1844674407370955161 1844674407370955161
// CHECK-NEXT:int64 -1537228672809129301 -1537228672809129301
// CHECK-NEXT:sign TRUE TRUE
// CHECK-NEXT:int64 or -1125899906842624 -1125899906842624 160842843834660 160842843834660
// CHECK-NEXT:int64 xor -4611686018427387904 -4611686018427387904 -922337203685477580 -922337203685477580
// CHECK-NEXT:int64 and -4611686018427387904 -4611686018427387904 -768614336404564650 -768614336404564650
// CHECK-NEXT:loops 0 0 0 0 1
// CHECK-EMPTY:
program folded_64bit;

const
  qa = QWord(1);
  qb = QWord(2);
  top = $C000000000000000;

var
  a, b, c, d: QWord;
  x, y: Int64;
  g: Int64;
  i, n1, n2, n3, n4, n5: LongInt;
  j: Int64;

begin
  a := 1; b := 2;
  writeln('or ', ((qa or qb) shl 62) div 3, ' ', ((a or b) shl 62) div 3);
  writeln('add ', ((qa + qb) shl 62) div 3, ' ', ((a + b) shl 62) div 3);
  c := 7; d := 3;
  writeln('and ', ((QWord(7) and QWord(3)) shl 62) div 3, ' ', ((c and d) shl 62) div 3);
  d := 4;
  writeln('xor ', ((QWord(7) xor QWord(4)) shl 62) div 3, ' ', ((c xor d) shl 62) div 3);
  c := 5; d := 7;
  writeln('sub ', (QWord(5) - QWord(7)) div 3, ' ', (c - d) div 3);
  c := 13; d := 4;
  writeln('div ', ((QWord(13) div QWord(4)) shl 62) div 3, ' ', ((c div d) shl 62) div 3);
  d := 10;
  writeln('mod ', ((QWord(13) mod QWord(10)) shl 62) div 3, ' ', ((c mod d) shl 62) div 3);
  c := top;
  writeln('big ', ((top div 3) shl 1) div 5, ' ', ((c div 3) shl 1) div 5);
  x := 3; y := 1;
  writeln('int64 ', ((Int64(3) * Int64(1)) shl 62) div 3, ' ', ((x * y) shl 62) div 3);
  writeln('sign ', ((qa or qb) shl 62) div 3 > 0, ' ', ((a or b) shl 62) div 3 > 0);
  // Int64 bits stay Int64: the shift wraps into the sign bit.
  x := 39334; y := 42591;
  writeln('int64 or ', (Int64(39334) or Int64(42591)) shl 50, ' ', (x or y) shl 50, ' ',
          ((Int64(39334) or Int64(42591)) shl 50) div (-7), ' ', ((x or y) shl 50) div (-7));
  x := 5; y := 3;
  writeln('int64 xor ', (Int64(5) xor Int64(3)) shl 61, ' ', (x xor y) shl 61, ' ',
          ((Int64(5) xor Int64(3)) shl 61) div 5, ' ', ((x xor y) shl 61) div 5);
  x := -1;
  writeln('int64 and ', (Int64(-1) and Int64(3)) shl 62, ' ', (x and y) shl 62, ' ',
          ((Int64(-1) and Int64(3)) shl 62) div 6, ' ', ((x and y) shl 62) div 6);

  // The start folds to 100 only once the multiplication by 2^32 is seen to
  // vanish under "and 3".
  g := 5;
  n1 := 0; n2 := 0; n3 := 0; n4 := 0; n5 := 0;
  for i := ((g * 4294967296) and 3) + 100 to 97 do Inc(n1);
  for j := ((g * 4294967296) and 3) + 100 to 97 do Inc(n2);
  for i := ((g * 4294967296) and 3) + 90 downto 97 do Inc(n3);
  for i := 100 to 97 do Inc(n4);
  for i := ((g * 4294967296) and 3) + 97 to 97 do Inc(n5);
  writeln('loops ', n1, ' ', n2, ' ', n3, ' ', n4, ' ', n5);
end.
