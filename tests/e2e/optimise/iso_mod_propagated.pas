// ISO remainders of propagated constants in conditions and expressions,
// at every level.  The first pass makes an ISO mod a block whose value is
// its last statement; once propagation has made that value a constant,
// PowerPC64 compared the block's constant with another constant through a
// register it never loaded ("INVALID").  A divisor that propagation makes
// negative is not a compile-time error: the remainder fails when it runs,
// as it does unoptimised.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -O1 -O2 -O3 -O4 -Os; do \
// RUN:   %rtl_qxc $opts -FE%t -FU%t %s > out.txt || { echo "$opts: compile failed"; cat out.txt; exit 1; }; \
// RUN:   %run ./iso_mod_propagated > out.txt || { echo "$opts: run failed"; exit 1; }; \
// RUN:   FileCheck --match-full-lines %s < out.txt || { echo "$opts: wrong output"; exit 1; }; \
// RUN:   %run ./iso_mod_propagated negative > out.txt 2>&1; s=$?; \
// RUN:   test $s -ne 0 || { echo "$opts: the negative divisor did not fail"; exit 1; }; \
// RUN:   FileCheck --check-prefix=NEGATIVE %s < out.txt || { echo "$opts: wrong output"; exit 1; }; \
// RUN: done
// CHECK: one
// CHECK-NEXT: two
// CHECK-NEXT: below three
// CHECK-NEXT: 7
// CHECK-NEXT: 8 1 0
// NEGATIVE: before
// NEGATIVE-NOT: after
program iso_mod_propagated(output);

{$mode iso}

var
  a, b, c: integer;

procedure negative;
var
  x, y: integer;
begin
  x := 7;
  y := -3;
  writeln('before');
  writeln(x mod y);
  writeln('after')
end;

begin
  if paramcount > 0 then
    negative
  else begin
    a := 7;
    b := 3;
    if (a mod b) = 1 then writeln('one') else writeln('other');
    a := -7;
    if (a mod b) <> 2 then writeln('not two') else writeln('two');
    if (a mod b) < 3 then writeln('below three') else writeln('not below');
    c := (a mod b) + 5;
    writeln(c);
    writeln((a mod b) * 4, ' ', (a mod 4), ' ', (a mod b) - (a mod b))
  end
end.
