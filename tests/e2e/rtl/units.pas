// Units compiled apart from the program that uses them: the program links
// with their objects and runs their initialisations in the order they are
// used and their finalisations in the reverse order, the last setting the
// exit status; a second build of the program loads the units' compiled
// files and compiles only the program.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fi%{inputs} -FU%t %{inputs}/rtl_units_a.pas
// RUN: %rtl_qxc -Fi%{inputs} -Fu%t -FU%t %{inputs}/rtl_units_b.pas
// RUN: %rtl_qxc -Fu%t -Fu%{inputs} -FU%t -FE%t -vi %s | FileCheck --check-prefix=FIRST %s
// RUN: %run ./units > out; test $? -eq 8
// RUN: FileCheck %s < out
// RUN: %rtl_qxc -Fu%t -Fu%{inputs} -FU%t -FE%t -vi %s | FileCheck --check-prefix=SECOND %s --implicit-check-not=rtl_units
// RUN: %run ./units > out; test $? -eq 8
// RUN: FileCheck %s < out
program units;

uses rtl_units_a, rtl_units_b;

begin
  say('main'); say_int(counter); say_int(thrice(7)); say(#10);
  counter := counter + 1;
  ExitCode := 3
end.

// FIRST: Compiling {{.*}}units.pas
// SECOND: Compiling {{.*}}units.pas
// CHECK: init a 1
// CHECK-NEXT: init b 10
// CHECK-NEXT: main 10 21
// CHECK-NEXT: final b 11
// CHECK-NEXT: final a 11
