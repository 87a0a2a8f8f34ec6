// The program's own name qualifies its symbols, and where no point follows
// it the name is what it names further out: in a program named "halt",
// halt.code is the program's variable and halt(code) the system routine.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./program_name > out; test $? -eq 3
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out
// RUN: %rtl_qxc -FE%t -FU%t -O2 %s
// RUN: %run ./program_name > out; test $? -eq 3
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out
// CHECK:2 4
// CHECK-NEXT:4
// CHECK-EMPTY:
program halt;

var
  code: LongInt;

function twice(n: LongInt): LongInt;
begin
  twice := halt.code * n;
end;

begin
  halt.code := 2;
  code := code + 1;
  writeln(halt.code - 1, ' ', halt.twice(1) + 1);
  writeln(twice(2) - 2);
  halt(code);
  writeln('not reached');
end.
