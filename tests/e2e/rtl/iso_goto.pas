// An ISO program jumps out of nested routines: from a recursion to a label
// of the main program, and from a nested routine to a label of the routine
// that encloses it; each label's jump buffer brings the stack back to the
// label's routine.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./iso_goto | FileCheck --match-full-lines %s
// CHECK: back in outer
// CHECK-NEXT: depth 3
// CHECK-NEXT: done 1
// CHECK-NOT: reached
{$mode iso}
program iso_goto(output);
label 9;
var n: integer;
procedure inner(k: integer);
begin
  if k > 2 then begin
    writeln('depth ', k:1);
    goto 9;
  end;
  inner(k + 1);
  writeln('not reached');
end;
procedure outer;
label 7;
  procedure deep;
  begin
    goto 7;
  end;
begin
  deep;
  writeln('not reached in outer');
7:
  writeln('back in outer');
end;
begin
  n := 1;
  outer;
  inner(0);
  writeln('not reached either');
9:
  writeln('done ', n:1);
end.
