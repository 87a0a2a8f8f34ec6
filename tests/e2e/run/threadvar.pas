// A thread variable is reached through the relocation check: while
// KZR_THREADVAR_RELOCATE is nil the program uses the variable's own value,
// with a handler installed every access goes to the address the handler
// returns.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./threadvar | FileCheck %s
// The same module through the GNU assembler: the same output and code.
// RUN: mkdir -p as && %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: %run ./as/threadvar | FileCheck %s
// RUN: %{i386_same_code} threadvar.o as/threadvar.o
program tls;
{$mode objkzr}
{$I helper.inc}

threadvar
  tv: Int64;

begin
  tv := 7;
  print_int(tv);
  // CHECK: 7
  install_relocation;
  tv := 9;
  print_int(tv);
  print_relocated;
  // CHECK-NEXT: 9
  // CHECK-NEXT: 9
  remove_relocation;
  print_int(tv)
  // CHECK-NEXT: 7
end.
