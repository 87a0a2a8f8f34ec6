// The end of a program: halt with and without a code, an exit code set
// and the program ending normally, and the end of the main block; none of
// them writes a report.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dHALT3 %s
// RUN: %run ./halt > out 2> err; test $? -eq 3
// RUN: FileCheck --check-prefix=HALT %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dHALT %s
// RUN: %run ./halt > out 2> err; test $? -eq 0
// RUN: FileCheck --check-prefix=HALT %s < out
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dEXITCODE %s
// RUN: %run ./halt > out 2> err; test $? -eq 7
// RUN: FileCheck --check-prefix=END %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dNESTED %s
// RUN: %run ./halt > out 2> err; test $? -eq 44
// RUN: FileCheck --check-prefix=HALT %s < out
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./halt > out 2> err
// RUN: FileCheck --check-prefix=END %s < out
// RUN: count 0 < err
program halt;
{$I say.inc}

procedure leave(depth: LongInt);
begin
  if depth = 0 then
    Halt(44);
  leave(depth - 1);
  say('unwound'#10)
end;

begin
  say('start'#10);
{$ifdef HALT3}
  Halt(3);
{$endif}
{$ifdef HALT}
  Halt;
{$endif}
{$ifdef EXITCODE}
  ExitCode := 7;
{$endif}
{$ifdef NESTED}
  leave(5);
{$endif}
  say('end'#10)
end.

// HALT: start
// HALT-NOT: {{.}}
// END: start
// END-NEXT: end
