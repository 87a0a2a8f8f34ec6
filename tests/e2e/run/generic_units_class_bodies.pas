// A generic class whose methods are implemented in its unit's
// implementation is specialised before those bodies are read: in the
// unit's own interface, and in the interface of a unit that the
// implementation uses, compiled while the generic's unit waits at its
// implementation's uses clause.  Both get their method bodies and virtual
// method tables; the second unit waits for the first and finishes after it.
// A second build loads both units and compiles neither.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: cp %{inputs:units}/generic_units/genstacka.pas %{inputs:units}/generic_units/genstackb.pas . && touch -d 2020-01-01 genstacka.pas genstackb.pas
// RUN: %rtl_qxc -vu -Fu%t -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=FIRST
// FIRST: Writing genstacka
// FIRST-NEXT: Writing genstackb
// RUN: %run ./generic_units_class_bodies | FileCheck %s
// RUN: rm generic_units_class_bodies generic_units_class_bodies.o
// RUN: %rtl_qxc -vu -Fu%t -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=AGAIN --implicit-check-not=Recompiling --implicit-check-not=Writing
// AGAIN-DAG: Finished loading unit GENSTACKA
// AGAIN-DAG: Finished loading unit GENSTACKB
// RUN: %run ./generic_units_class_bodies | FileCheck %s
// A newer source of the second unit compiles it again, in the middle of
// loading the first one, whose generics it replays from the loaded tables.
// RUN: touch genstackb.pas && rm generic_units_class_bodies generic_units_class_bodies.o
// RUN: %rtl_qxc -vu -Fu%t -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=NEWER --implicit-check-not=Recompiling --implicit-check-not=Writing
// NEWER: Writing genstackb
// RUN: %run ./generic_units_class_bodies | FileCheck %s
program generic_units_class_bodies;
{$mode objkzr}
uses genstacka, genstackb;

type
  TBiggerStack = class(TIntStack)
    function Size: LongInt; override;
  end;

function TBiggerStack.Size: LongInt;
begin
  result := inherited Size + 100;
end;

var
  i: TIntStack;
  c: TCharStack;
begin
  // CHECK: 2 4 3 0
  i := TIntStack.Create;
  i.Push(3);
  i.Push(4);
  writeln(i.Size, ' ', i.Pop, ' ', i.Pop, ' ', i.Size);
  i.Free;
  // CHECK-NEXT: zy 1
  c := TCharStack.Create;
  Fill(c, 'xyz');
  writeln(c.Pop, c.Pop, ' ', c.Size);
  c.Free;
  // CHECK-NEXT: cba
  writeln(ReversedLetters);
  // CHECK-NEXT: 101
  i := TBiggerStack.Create;
  i.Push(9);
  writeln(i.Size);
  i.Free;
end.
