// The backtrace of a run-time error: the error's address, then the return
// address of each routine up to the main program.  With -gl (which loads
// the unit lnfodwrf) every line names the source file and line from the
// program's own line table: a division by zero in a unit (its own file),
// the calls in the program that led to it, a nil pointer written through
// (a fault), a range check and RunError; without it the lines are the
// addresses alone.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -gl -Fu%{inputs} -FE%t -FU%t %s
// RUN: not %run ./line_info 2> div.err
// RUN: FileCheck --check-prefix=DIV --match-full-lines %s < div.err
// RUN: not %run ./line_info nil 2> nil.err
// RUN: FileCheck --check-prefix=NIL --match-full-lines %s < nil.err
// RUN: not %run ./line_info range 2> range.err
// RUN: FileCheck --check-prefix=RANGE --match-full-lines %s < range.err
// RUN: not %run ./line_info runerror 2> runerror.err
// RUN: FileCheck --check-prefix=RUNERROR --match-full-lines %s < runerror.err
// RUN: %rtl_qxc -O2 -gl -Fu%{inputs} -FE%t -FU%t %s
// RUN: not %run ./line_info 2> div.err
// RUN: FileCheck --check-prefix=DIV --match-full-lines %s < div.err
// RUN: not %run ./line_info nil 2> nil.err
// RUN: FileCheck --check-prefix=NIL --match-full-lines %s < nil.err
// RUN: rm -f %t/*.o %t/*.qxu && %rtl_qxc -Fu%{inputs} -FE%t -FU%t %s
// RUN: not %run ./line_info 2> plain.err
// RUN: FileCheck --check-prefix=PLAIN --match-full-lines %s < plain.err
// PLAIN:Runtime error 200 at $[[ADDRESS:[0-9A-F]+]]
// PLAIN-NEXT:  $[[ADDRESS]]
// PLAIN-NEXT:  ${{[0-9A-F]+}}
// PLAIN-NEXT:  ${{[0-9A-F]+}}
// PLAIN-EMPTY:
program line_info;
{$R+}
uses line_info_ratio;
type
  PLongInt = ^LongInt;
var
  zero, seven: LongInt;
  p: PLongInt;
  small: array[1..3] of LongInt;

procedure fault(const how: ShortString);
begin
  if how = 'nil' then
    p^ := 1
    // NIL:Runtime error 216 at $[[ADDRESS:[0-9A-F]+]]
    // NIL-NEXT:  $[[ADDRESS]]  line_info.pas:[[#@LINE-2]]
  else if how = 'range' then
    small[seven] := 2
    // RANGE:Runtime error 201 at $[[ADDRESS:[0-9A-F]+]]
    // RANGE-NEXT:  $[[ADDRESS]]  line_info.pas:[[#@LINE-2]]
  else
    RunError(123);
    // RUNERROR:Runtime error 123 at $[[ADDRESS:[0-9A-F]+]]
    // RUNERROR-NEXT:  $[[ADDRESS]]  line_info.pas:[[#@LINE-2]]
  writeln('not reached')
end;

function compute(n: LongInt): LongInt;
begin
  compute := ratio(n, zero) + 1;
  // DIV:Runtime error 200 at $[[ADDRESS:[0-9A-F]+]]
  // DIV-NEXT:  $[[ADDRESS]]  line_info_ratio.pas:13
  // DIV-NEXT:  ${{[0-9A-F]+}}  line_info.pas:[[#@LINE-3]]
end;

begin
  zero := 0;
  seven := 7;
  p := nil;
  if ParamCount = 0 then
    writeln(compute(5))
    // DIV-NEXT:  ${{[0-9A-F]+}}  line_info.pas:[[#@LINE-1]]
    // DIV-EMPTY:
  else
    fault(ParamStr(1));
    // NIL-NEXT:  ${{[0-9A-F]+}}  line_info.pas:[[#@LINE-1]]
    // NIL-EMPTY:
    // RANGE-NEXT:  ${{[0-9A-F]+}}  line_info.pas:[[#@LINE-3]]
    // RANGE-EMPTY:
    // RUNERROR-NEXT:  ${{[0-9A-F]+}}  line_info.pas:[[#@LINE-5]]
    // RUNERROR-EMPTY:
end.
