// Under {$Q+} an addition or multiplication of values that constant
// propagation made constant still overflows at run time: the program ends
// with run-time error 215 after "before", as it does unoptimised, instead of
// printing a wrapped sum.  Without the check the same sums wrap.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -OoCONSTPROP -O3; do \
// RUN:   %rtl_qxc $opts -FE%t -FU%t %s > /dev/null || exit 1; \
// RUN:   %run ./propagated_overflow > out.txt 2> err.txt; s=$?; \
// RUN:   test $s -eq 215 || { echo "$opts: status $s"; cat out.txt; exit 1; }; \
// RUN:   FileCheck %s < out.txt || exit 1; \
// RUN:   %run ./propagated_overflow wrap > wrap.txt || exit 1; \
// RUN:   FileCheck --check-prefix=WRAP %s < wrap.txt || exit 1; \
// RUN: done
// CHECK: before
// CHECK-NOT: after
// WRAP: wrapped -9223372036854775808 -4611686018427387904
program propagated_overflow;

var
  r: Int64;

{$Q-}
procedure Wrapped;
var
  a, b, c: Int64;
begin
  a := High(Int64);
  b := 1;
  c := Int64(1) shl 62;
  writeln('wrapped ', a + b, ' ', c * 3);
end;

{$Q+}
procedure Checked;
var
  a, b: Int64;
begin
  a := High(Int64);
  b := 1;
  r := a + b;
  writeln('after ', r);
end;

begin
  if ParamCount > 0 then
    Wrapped
  else begin
    writeln('before');
    Checked;
  end;
end.
