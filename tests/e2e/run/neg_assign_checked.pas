// The negation in place is checked as x := -x is: with overflow checking
// (-Co) NegAssign of the lowest Int64 ends the program with run-time error
// 215, every other value passes; where checking is off ({$Q-}) it wraps
// around, and the complement in place has nothing to check.  The failing case runs when
// the program has a parameter.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Co -FE%t -FU%t -Fu%S/Inputs %s
// RUN: %run ./neg_assign_checked > none.out 2> none.err
// RUN: FileCheck %s < none.out
// RUN: count 0 < none.err
// RUN: %run ./neg_assign_checked fail > fail.out 2> fail.err; test $? -eq 215
// RUN: FileCheck --check-prefix=FAIL %s < fail.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} %s < fail.err
// CHECK:      -5 5 9223372036854775807 -9223372036854775807 0
// CHECK-NEXT: -9223372036854775808 4294967295
// CHECK-NEXT: done
// FAIL:       -5 5
// FAIL-NEXT:  -9223372036854775808 4294967295
// FAIL-NEXT:  failing
// FAIL-NOT:   after
// REPORT16: {{^}}Runtime error 215 at ${{[0-9A-F]{16}$}}
// REPORT8: {{^}}Runtime error 215 at ${{[0-9A-F]{8}$}}
program neg_assign_checked;
{$mode objkzr}
uses ncginl_decls;

var
  lowest: Int64;
  code: LongInt;

function negated(x: Int64): Int64;
begin
  NegAssign(x);
  negated := x;
end;

{$Q-}
function wrapped(x: Int64): Int64;
begin
  NegAssign(x);
  wrapped := x;
end;
{$Q+}

procedure checked_here(var x: Int64);
begin
  NegAssign(x);
end;

var
  y: Int64;
  w: LongWord;
begin
  // Read at run time, so that no level knows the value.
  val('-9223372036854775808', lowest, code);
  write(negated(5), ' ', negated(-5));
  if ParamCount = 0 then
    write(' ', negated(lowest + 1), ' ', negated(High(Int64)), ' ', negated(0));
  writeln;
  w := 0;
  NotAssign(w);
  writeln(wrapped(lowest), ' ', w);
  if ParamCount > 0 then begin
    writeln('failing');
    y := lowest;
    checked_here(y);
    writeln('after ', y);
  end;
  writeln('done');
end.
