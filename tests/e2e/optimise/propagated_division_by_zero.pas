// A zero that constant propagation carries into a divisor leaves a division
// that fails when it runs, at every level: the compiler does not nest the
// division in ever deeper blocks until its stack runs out.  Guarded
// divisions and inlined ones on paths that never run print their values;
// the division and the remainder by the propagated zero end with run-time
// error 200 after "before".
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -O2 -O3 "-O2 -OoCONSTPROP"; do \
// RUN:   %rtl_qxc $opts -FE%t -FU%t %s > /dev/null || { echo "$opts: compile failed"; exit 1; }; \
// RUN:   for kind in div mod; do \
// RUN:     %run ./propagated_division_by_zero $kind > out.txt 2> err.txt; s=$?; \
// RUN:     test $s -eq 200 || { echo "$opts $kind: status $s"; cat out.txt; exit 1; }; \
// RUN:     FileCheck %s < out.txt || exit 1; \
// RUN:   done; \
// RUN: done
// CHECK: 7 -1 1 5
// CHECK-NEXT: before
// CHECK-NOT: after
program propagated_division_by_zero;
{$inline on}

var
  i, j, k: Integer;

function Quot(a, b: Integer): Integer; inline;
begin
  Quot := a div b;
end;

function Rem(a, b: Integer): Integer; inline;
begin
  if b = 0 then Rem := -1 else Rem := a mod b;
end;

begin
  i := 0;
  j := 7;
  if i <> 0 then j := 10 div i;
  k := Rem(10, i);
  writeln(j, ' ', k, ' ', Rem(10, 3), ' ', Quot(10, 2));
  writeln('before');
  if ParamStr(1) = 'div' then
    j := 10 div i
  else
    j := Quot(10, i) + 10 mod i;
  writeln('after ', j);
end.
