// Generic routines and generic methods are declared and implemented, also in
// the Delphi mode's form without `generic`; an empty type-parameter list
// names no type, a value parameter may not repeat a type parameter's name,
// a specialisation's methods are not implemented by hand, and a method of a
// specialised record whose generic method never got a body is reported at
// the generic's declaration when the program ends.
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// RUN: not %qxc %{inputs}/generic_in_generic.pas 2>&1 | FileCheck %s --check-prefix=NESTED
// RUN: rm -rf %t && mkdir -p %t && %not_without_writer %qxc -s -FU%t -FE%t %{inputs}/generic_routines_delphi.pas 2>&1 | FileCheck %s --check-prefix=DELPHI --allow-empty
// CHECK: generic_routines.pas(51,24) Error: Type identifier expected
// CHECK-NEXT: generic_routines.pas(55,28) Error: Duplicate identifier "T"
// CHECK-NEXT: generic_routines.pas(60,11) Error: Explicit implementation of methods for specializations of generics is not allowed
// CHECK-NEXT: generic_routines.pas(30,14) Error: Forward declaration not solved "Missing:LongInt;"
// CHECK-NEXT: Fatal: There were 4 errors compiling module, stopping
// NESTED: generic_in_generic.pas(6,30) Fatal: Declaration of generic inside another generic is not allowed
// A method resolution names a specialised interface, which must be one the
// class implements; the methods of a specialised interface need no bodies.
// RUN: not %qxc %{inputs}/generic_method_resolution.pas 2>&1 | FileCheck %s --check-prefix=RESOLVE --implicit-check-not=Error:
// RESOLVE: generic_method_resolution.pas(15,37) Error: interface identifier expected
// RESOLVE-NEXT: generic_method_resolution.pas(13,3) Error: No matching implementation for interface method "{{.*}}.Put(LongInt);" found
// RESOLVE-NEXT: Fatal: There were 2 errors compiling module, stopping
// DELPHI-NOT: Error
program generic_routines;
{$mode objkzr}
{$modeswitch advancedrecords}
type
  generic TBox<T> = record
    v: T;
    procedure Put(a: T);
    function Missing: T;
  end;
  TIntBox = specialize TBox<LongInt>;
  TRec = record
    generic function Pick<U>(a, b: U; first: Boolean): U;
  end;

generic procedure Swap<A>(var x, y: A);
var
  t: A;
begin
  t := x;
  x := y;
  y := t;
end;

generic function TRec.Pick<U>(a, b: U; first: Boolean): U;
begin
  if first then result := a else result := b;
end;

generic procedure Empty<>(a: LongInt);
begin
end;

generic function Clash<T>(T: LongInt): LongInt;
begin
  result := 1;
end;

procedure TIntBox.Put(a: LongInt);
begin
end;

procedure TBox.Put(a: T);
begin
  v := a;
end;

begin
end.
