// Two units use each other through their implementations, and the second
// one's implementation specialises a class and a routine of the first one's
// interface while the first one is still being compiled (it stopped at its
// own implementation's uses clause).  The second unit waits for the first,
// whose bodies it replays once they are read, and finishes after it; the
// program uses both.  A second build loads both units and compiles neither.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: cp %{inputs:units}/generic_units/genwaita.pas %{inputs:units}/generic_units/genwaitb.pas . && touch -d 2020-01-01 genwaita.pas genwaitb.pas
// RUN: %rtl_qxc -vu -Fu%t -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=FIRST
// FIRST: Loading unit GENWAITA
// FIRST: Loading unit GENWAITB
// FIRST: Writing genwaita
// FIRST-NEXT: Writing genwaitb
// RUN: %run ./generic_units_waiting | FileCheck %s
// RUN: rm generic_units_waiting generic_units_waiting.o
// RUN: %rtl_qxc -vu -Fu%t -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=AGAIN --implicit-check-not=Recompiling --implicit-check-not=Writing
// AGAIN-DAG: Finished loading unit GENWAITA
// AGAIN-DAG: Finished loading unit GENWAITB
// RUN: %run ./generic_units_waiting | FileCheck %s
// A newer source of the second unit compiles it again, in the middle of
// loading the first one, whose generics it replays from the loaded tables.
// RUN: touch genwaitb.pas && rm generic_units_waiting generic_units_waiting.o
// RUN: %rtl_qxc -vu -Fu%t -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=NEWER --implicit-check-not=Recompiling --implicit-check-not=Writing
// NEWER: Writing genwaitb
// RUN: %run ./generic_units_waiting | FileCheck %s
// CHECK: 6 100 600 14
program generic_units_waiting;
{$mode objkzr}
uses genwaita, genwaitb;
begin
  writeln(SumTo(3), ' ', CountFromB, ' ', TwiceWord(300), ' ', specialize Twice<LongInt>(7));
end.
