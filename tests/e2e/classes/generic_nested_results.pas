// Routines nested in a generic method or a generic routine return the
// generic's parameter, a specialisation of another generic with it, or one
// of the method's own type, also two levels down; each specialisation gets
// results of its own arguments.  The unit's generics (mode delphi) declare
// locals and nested results of such specialisations in their bodies; they
// are specialised from the source and again from the compiled unit.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t -Fu%S/Inputs %s
// RUN: %run ./generic_nested_results > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: rm generic_nested_results generic_nested_results.o
// RUN: %rtl_qxc -FE%t -FU%t -Fu%S/Inputs %s
// RUN: %run ./generic_nested_results | FileCheck %s
// CHECK:      42 21 42 41
// CHECK-NEXT: 2.50 1.25 2.50 1.50
// CHECK-NEXT: 4 12 0.50 1.50
// CHECK-NEXT: 1099511627776 2199023255552 3298534883328
// CHECK-NEXT: -7 7 2.50 -2.50 -7
program generic_nested_results;
{$mode objkzr}
uses gennestedresults;

type
  generic TPair<T> = record
    a, b: T;
  end;

  generic TBox<T> = class
    value: T;
    function Twice: T;
    function Both: specialize TPair<T>;
    function Copy: specialize TBox<T>;
  end;

function TBox.Twice: T;
  function Add(x: T): T;
  begin
    Result := x + x;
  end;
begin
  Result := Add(value);
end;

function TBox.Both: specialize TPair<T>;
  function Make(x: T): specialize TPair<T>;
  begin
    Result.a := x;
    Result.b := x + x;
  end;
begin
  Result := Make(value);
end;

function TBox.Copy: specialize TBox<T>;
  function Outer(x: T): specialize TBox<T>;
    function Inner(y: T): specialize TBox<T>;
    begin
      Result := specialize TBox<T>.Create;
      Result.value := y - 1;
    end;
  begin
    Result := Inner(x * 2);
  end;
begin
  Result := Outer(value);
end;

generic function Spread<T>(x: T): specialize TPair<T>;
  function Make(y: T): specialize TPair<T>;
  begin
    Result.a := y;
    Result.b := y * 3;
  end;
begin
  Result := Make(x);
end;

var
  i: specialize TBox<LongInt>;
  r: specialize TBox<Double>;
  ip: specialize TPair<LongInt>;
  rp: specialize TPair<Double>;
  s: specialize TStack<Int64>;
  c: specialize TCell<Int64>;
  rc: specialize TCell<Double>;
begin
  i := specialize TBox<LongInt>.Create;
  i.value := 21;
  ip := i.Both;
  writeln(i.Twice, ' ', ip.a, ' ', ip.b, ' ', i.Copy.value);
  r := specialize TBox<Double>.Create;
  r.value := 1.25;
  rp := r.Both;
  writeln(r.Twice:0:2, ' ', rp.a:0:2, ' ', rp.b:0:2, ' ', r.Copy.value:0:2);
  ip := specialize Spread<LongInt>(4);
  rp := specialize Spread<Double>(0.5);
  writeln(ip.a, ' ', ip.b, ' ', rp.a:0:2, ' ', rp.b:0:2);
  s := specialize TStack<Int64>.Create;
  s.top := 1 shl 40;
  c := s.Pair;
  writeln(c.first, ' ', c.second, ' ', s.Spawn.top);
  c := specialize Twin<Int64>(-7);
  rc := specialize Twin<Double>(2.5);
  writeln(c.first, ' ', c.second, ' ', rc.first:0:2, ' ', rc.second:0:2, ' ', specialize Swapped<Int64>(c).second);
end.
