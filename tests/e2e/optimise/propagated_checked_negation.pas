// Under overflow checking (-Co) a negation of a propagated constant that
// leaves its type is kept for the program to fail with run-time error 215,
// at every level: -Low(LongInt) did not compile at -O3 on qxc386 ("range
// check error while evaluating constants") and -Low(Int64) ended qxcppc64
// in an internal error.  Negations that stay in range still fold.  The
// 64-bit compilers negate a LongInt in 64 bits, where -Low(LongInt) does
// not overflow: there the LongInt case fails on the negation of Low(Int64)
// that follows it.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: for opts in "" -O1 -O2 -O3 -O4 -Os; do \
// RUN:   %rtl_qxc -Co $opts -FE%t -FU%t %s > out.txt || { echo "$opts: compile failed"; cat out.txt; exit 1; }; \
// RUN:   %run ./propagated_checked_negation > out.txt || { echo "$opts: run failed"; exit 1; }; \
// RUN:   FileCheck --match-full-lines %s < out.txt || { echo "$opts: wrong output"; exit 1; }; \
// RUN:   for which in int64 longint main; do \
// RUN:     %run ./propagated_checked_negation $which > fail.txt 2> fail.err; \
// RUN:     test $? -eq 215 || { echo "$opts $which: no run-time error 215"; exit 1; }; \
// RUN:     FileCheck --check-prefix=FAIL --match-full-lines %s < fail.txt || { echo "$opts $which: wrong output"; exit 1; }; \
// RUN:   done; \
// RUN: done
// CHECK: -5 5 -2147483647 -9223372036854775807
// CHECK-NEXT: done
// FAIL: before
// FAIL-NOT: after
program propagated_checked_negation;

procedure negate_int64;
var
  y: Int64;
begin
  y := Low(Int64);
  y := -y;
  writeln('after ', y);
end;

procedure negate_longint;
var
  l: LongInt;
begin
  l := Low(LongInt);
  l := -l;
{$ifdef CPU64}
  negate_int64;
{$endif}
  writeln('after ', l);
end;

procedure in_range;
var
  a, b: LongInt;
  c: Int64;
begin
  a := 5;
  b := -a;
  a := -b;
  write(b, ' ', a);
  a := High(LongInt);
  a := -a;
  c := High(Int64);
  c := -c;
  writeln(' ', a, ' ', c);
end;

var
  z: Int64;
begin
  if ParamCount = 0 then begin
    in_range;
    writeln('done');
    exit;
  end;
  writeln('before');
  if ParamStr(1) = 'int64' then negate_int64
  else if ParamStr(1) = 'longint' then negate_longint
  else begin
    z := Low(Int64);
    z := -z;
    writeln('after ', z);
  end;
end.
