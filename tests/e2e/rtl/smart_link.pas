// Smart linking: -XX alone links with --gc-sections, so that a routine the
// program never calls is left out of the executable, which shrinks, and
// the program still runs.  Without -XX the routine stays.  The internal
// linker always leaves out what nothing refers to (link/internal_linker_smart.test),
// so this is GNU ld's test.
// REQUIRES: rtl
// UNSUPPORTED: internal-linker
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t -osmart -XX %s
// RUN: %rtl_qxc -FU%t -FE%t -oplain %s
// RUN: %run ./smart | FileCheck %s
// RUN: %run ./plain | FileCheck %s
// RUN: %{tool_prefix}nm smart | FileCheck --check-prefix=SMART %s
// RUN: %{tool_prefix}nm plain | FileCheck --check-prefix=PLAIN %s
// RUN: test $(stat -c %%s smart) -lt $(stat -c %%s plain)
// RUN: %rtl_qxc -FU%t -FE%t -osmart2 -XX -O2 %s
// RUN: %run ./smart2 | FileCheck %s
// CHECK: called 42
// SMART-NOT: NEVER_CALLED
// SMART: CALLED
// SMART-NOT: NEVER_CALLED
// PLAIN: NEVER_CALLED
program smart_link;

function called(n: LongInt): LongInt;
begin
  called := n * 2;
end;

function never_called(n: LongInt): LongInt;
begin
  never_called := n * 3;
end;

begin
  writeln('called ', called(21));
end.
