// The methods of a generic record declared in a unit get their bodies in
// each specialisation: one made in the unit's interface serves the program,
// one made in the implementation only the unit, and the program's own
// specialisation of the unit's generic is built in the program.  A
// specialised routine type takes routines of its specialised signature.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./generic_records | FileCheck %s
// CHECK: 42 600 -8 7 42 16
// A second build loads the unit and its generic from the compiled unit.
// RUN: rm generic_records generic_records.o
// RUN: %qxc -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs} -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=AGAIN --allow-empty
// AGAIN-NOT: Error
// RUN: %run ./generic_records | FileCheck %s
program generic_records;
{$mode objkzr}
{$modeswitch advancedrecords}
uses genboxes;
{$I helper.inc}
type
  TShortBox = specialize TBox<ShortInt>;
  TIntFunc = specialize TFunc<LongInt>;

function Next(a: LongInt): LongInt;
begin
  result := a + 1;
end;

var
  b: TIntBox;
  s: TShortBox;
  f: TIntFunc;
begin
  b.Put(21);
  print_part(b.Doubled);
  print_part(BoxedInside(300));
  s.Put(-4);
  print_part(s.Doubled);
  print_part(SizeOf(s) + 6);
  f := @Next;
  print_part(f(41));
  print_part(SizeOf(TIntBox) * 4);
  print_char(#10);
end.
