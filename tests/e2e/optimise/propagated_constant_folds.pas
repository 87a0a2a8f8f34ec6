// What the folds of the optimisers make of constants must be what the
// program computes when it runs, at every level:
// - an operation on one operand twice (x xor x, x - x) folds only once the
//   type check is done, so that the expression around it keeps the types it
//   has unoptimised (not (lw xor lw) is a LongWord, not a signed -1);
// - a propagated constant never stops the compilation: a comparison of
//   enumeration subranges, a negated QWord difference, the negation of
//   Low(Int64) and of 2^63 wrap as they do when they run;
// - a comparison with a propagated constant is decided by the range of the
//   value it really compares (a LongInt widened to QWord holds values
//   beyond the LongInt range);
// - an explicit conversion of a propagated remainder to Byte or ShortInt
//   takes the low bits (qxc386 wrote an out-of-range byte operand);
// - a propagated 64-bit constant subtracted from in an operation narrowed
//   to 32 bits is loaded in 32 bits (qxca64 wrote sub w0,x1,w0);
// - not of a propagated LongInt keeps the type LongInt, so that a product
//   of two 32-bit operands stays one (qxca64 wrote mul x2,w1,x0).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -O1 -O2 -O3 -O4 -Os; do \
// RUN:   %rtl_qxc $opts -FE%t -FU%t %s > out.txt || { echo "$opts: compile failed"; cat out.txt; exit 1; }; \
// RUN:   %run ./propagated_constant_folds > out.txt || { echo "$opts: run failed"; exit 1; }; \
// RUN:   FileCheck --match-full-lines %s < out.txt || { echo "$opts: wrong output"; exit 1; }; \
// RUN: done
// CHECK: 4294967295 -1 9 -7 -7 176366
// CHECK-NEXT: less not greater
// CHECK-NEXT: 7 0 -9223372036854775808
// CHECK-NEXT: taken not taken
// CHECK-NEXT: 242 242 -14 16738
// CHECK-NEXT: 4294967291 -9
// CHECK-NEXT: 2711213004
program propagated_constant_folds;

type
  TPairOfInts = record
    first: LongWord;
    second: LongInt;
  end;

var
  pair_of_ints: TPairOfInts;
  wide_word: QWord;

function product_of_not: LongWord;
var
  v: LongInt;
begin
  v := 914510554;
  product_of_not := ((not v) * Byte(pair_of_ints.second)) + Int64(Word(wide_word));
end;

function narrowed_difference(a: SmallInt): LongWord;
var
  zero: LongInt;
  high_bit: LongWord;
begin
  zero := 0;
  high_bit := 2147483648;
  a := (not (2147483647 or zero)) - ((a or high_bit) xor zero);
  narrowed_difference := a;
end;

type
  colour = (red, orange, yellow, green, blue, brown);

var
  lw: LongWord;
  b: LongInt;
  q, p, r: QWord;
  i6, j6, l: Int64;
  col1: red..yellow;
  col2: green..brown;
  g9: QWord;
  small: LongInt = -5;
  five: LongInt = 5;
  res: LongInt;
  m: Byte;
  w: Int64;

begin
  lw := 123;
  b := 100;
  q := 1234567;
  p := 77;
  i6 := -1234567;
  j6 := 3;
  writeln(not (lw xor lw), ' ', not (lw - lw), ' ', (b - q) mod ((p - p) and 1023 + 10), ' ',
    (b - q) mod ((lw - lw) and 1023 + 10), ' ', i6 mod ((j6 xor j6) + 10), ' ', (q + (p - p)) div 7);

  col1 := red;
  col2 := green;
  if col1 < col2 then write('less') else write('not less');
  col1 := yellow;
  col2 := brown;
  if col1 > col2 then writeln(' greater') else writeln(' not greater');

  q := 3;
  r := 9223372036854775808;
  l := Low(Int64);
  writeln(-((q - q) - 7), ' ', LongInt(-r), ' ', -l);

  g9 := 21;
  if (8 - g9) < small then write('taken') else write('not taken');
  g9 := 2;
  if (8 - g9) < five then writeln(' taken') else writeln(' not taken');

  res := 12274;
  m := Byte(res mod 65536);
  w := Word(res mod 65536 + 70000);
  writeln(m, ' ', Byte(res mod 65536), ' ', ShortInt(res mod 65536), ' ', w);

  writeln(narrowed_difference(5), ' ', SmallInt(narrowed_difference(9)));

  pair_of_ints.second := 300;
  wide_word := 70000;
  writeln(product_of_not);
end.
