// Random, RandSeed and Randomize: the generator is the 32-bit Mersenne
// twister (seed 5489 gives its reference outputs 3499211612 and, two on, 3890346734),
// one seed gives one sequence on every processor, setting RandSeed again
// restarts it (every draw leaves the number drawn in it); Random(l) of both integer kinds stays in 0..l-1 (l+1..0 for
// a negative l) over many draws, Random(0) and Random(1) are 0, the real
// form lies in [0, 1); after Randomize the numbers still keep their ranges.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./random | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./random | FileCheck --match-full-lines --strict-whitespace %s
program random;
var
  i, l, low_seen, high_seen: LongInt;
  x: Int64;
  d, lowest, highest: Extended;
  bad: Boolean;

procedure check_range(seed: LongWord);
var
  i: LongInt;
begin
  RandSeed := seed;
  bad := false;
  for i := 1 to 20000 do
  begin
    l := Random(7);
    if (l < 0) or (l > 6) then bad := true;
    l := Random(-7);
    if (l > 0) or (l < -6) then bad := true;
    x := Random(Int64(5000000000));
    if (x < 0) or (x >= 5000000000) then bad := true;
    x := Random(Int64(-3));
    if (x > 0) or (x < -2) then bad := true;
    l := Random(High(LongInt));
    if l < 0 then bad := true;
    if (Random(0) <> 0) or (Random(1) <> 0) or (Random(Int64(0)) <> 0) then bad := true;
    d := Random;
    if (d < 0) or (d >= 1) then bad := true
  end;
  writeln('in range: ', not bad)
end;

begin
  RandSeed := 5489;
  writeln(Random(Int64(4294967296)), ' ', Random(Int64(4294967296)));
  x := Random(Int64(4294967296));
  writeln(RandSeed);
  // CHECK:3499211612 3890346734
  // CHECK-NEXT:4161255391
  RandSeed := 42;
  for i := 1 to 8 do write(Random(100), ' ');
  writeln;
  // CHECK-NEXT:37 79 95 18 73 77 59 59 
  writeln(Random(Int64(1000000000000)), ' ', Random(Int64(-5)), ' ', Random(-10), ' ', Random(High(LongInt)));
  // CHECK-NEXT:156018638621 0 0 986229476
  d := Random;
  writeln(d:0:17);
  // CHECK-NEXT:0.86617614577493518
  RandSeed := 42;
  for i := 1 to 8 do write(Random(100), ' ');
  writeln;
  // CHECK-NEXT:37 79 95 18 73 77 59 59 
  // Every value of a small range comes.
  RandSeed := 7;
  low_seen := 0;
  high_seen := 0;
  lowest := 1;
  highest := 0;
  for i := 1 to 1000 do
  begin
    l := Random(3);
    if l = 0 then low_seen := low_seen + 1;
    if l = 2 then high_seen := high_seen + 1;
    d := Random;
    if d < lowest then lowest := d;
    if d > highest then highest := d
  end;
  writeln(low_seen > 250, ' ', high_seen > 250, ' ', lowest < 0.01, ' ', highest > 0.99);
  // CHECK-NEXT:TRUE TRUE TRUE TRUE
  check_range(1);
  // CHECK-NEXT:in range: TRUE
  Randomize;
  check_range(RandSeed);
  // CHECK-NEXT:in range: TRUE
end.
