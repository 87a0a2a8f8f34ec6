// A 16-byte record held in a register pair is passed to a parameter on
// the stack: on PowerPC64 the eight argument registers are taken by the
// earlier arguments, and from -O2 up (the record a register variable) the
// compiler stopped at internal error 2002090904.  At every level.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -O1 -O2 -O3 -O4 -Os; do \
// RUN:   %rtl_qxc $opts -FE%t -FU%t %s > out.txt || { echo "$opts: compile failed"; cat out.txt; exit 1; }; \
// RUN:   %run ./record_pair_argument > out.txt || { echo "$opts: run failed"; exit 1; }; \
// RUN:   FileCheck --match-full-lines %s < out.txt || { echo "$opts: wrong output"; exit 1; }; \
// RUN: done
// CHECK: 3 -7 9000000000 12
// CHECK-NEXT: 2 -7 9000000000 12
// CHECK-NEXT: 1 -7 9000000000 12
// CHECK-NEXT: 0 -7 9000000000 12
// CHECK-NEXT: 9000000016
program record_pair_argument;

type
  TWide = record
    count: LongWord;
    values: array[1..4] of QWord;
  end;
  TPair = record
    low, high: Int64;
  end;
  TSmallPair = record
    tag: SmallInt;
    value: QWord;
  end;

var
  wide: TWide;
  pair: TPair;

function walk(depth: LongInt; w: TWide; p: TPair; s: TSmallPair): QWord;
  procedure nested(var x: ShortInt);
  begin
    x := 0;
  end;
begin
  writeln(depth, ' ', s.tag, ' ', s.value, ' ', p.high + w.count);
  if depth > 0 then
    walk := walk(depth - 1, wide, pair, s) + w.count
  else
    walk := s.value + QWord(p.high);
end;

var
  s: TSmallPair;
begin
  wide.count := 2;
  pair.high := 10;
  s.tag := -7;
  s.value := 9000000000;
  writeln(walk(3, wide, pair, s));
end.
