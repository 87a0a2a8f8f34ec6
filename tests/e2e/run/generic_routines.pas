// Generic routines are specialised where they are called: in the program
// and inside the unit that declares them, each argument list once, and a
// generic that calls another generic specialises it with its own
// arguments; a generic method of a record is specialised through its
// record, also in the Delphi mode's form.  The bodies come from the unit's
// recorded tokens, also when the unit is loaded from its compiled file.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./generic_routines | FileCheck %s
// CHECK: 42 600 7 42 9 15 -6 2 3
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %{inputs}/generic_methods_delphi.pas
// RUN: %run ./generic_methods_delphi | FileCheck %s --check-prefix=DELPHI
// DELPHI: 42 2 3
// RUN: rm generic_routines generic_routines.o
// RUN: %qxc -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./generic_routines | FileCheck %s
program generic_routines;
{$mode objkzr}
{$modeswitch advancedrecords}
uses genroutines;
{$I helper.inc}

type
  TRec = record
    base: LongInt;
    generic function Pick<T>(a, b: T; first: Boolean): T;
  end;

generic function TRec.Pick<T>(a, b: T; first: Boolean): T;
begin
  if first then result := a else result := b;
end;

generic procedure Swap<A>(var x, y: A);
var
  t: A;
begin
  t := x;
  x := y;
  y := t;
end;

var
  i, j: LongInt;
  s: ShortInt;
  r: TRec;
begin
  i := specialize Twice<LongInt>(21);
  print_part(i);
  print_part(specialize Twice<Word>(300));
  j := 7;
  specialize Swap<LongInt>(i, j);
  print_part(i);
  print_part(j);
  print_part(TwiceInside(4));
  print_part(specialize Thrice<LongInt>(5));
  s := -3;
  print_part(specialize Twice<ShortInt>(s));
  print_part(r.specialize Pick<LongInt>(1, 2, false));
  print_part(r.specialize Pick<Word>(3, 4, true));
  print_char(#10);
end.
