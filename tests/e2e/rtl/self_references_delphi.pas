// Generics of mode delphi that name themselves with their type arguments: a
// class with fields, a class variable, a method result and a constructor
// call of its own specialisation; a record pointing to itself; a generic
// function calling its own specialisation by name and assigning its own
// name, also in a specialisation for another type.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./self_references_delphi | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./self_references_delphi | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:3 4 3 3 5
// CHECK-NEXT:2
// CHECK-NEXT:120 2432902008176640000
// CHECK-EMPTY:
program self_references_delphi;
{$mode delphi}

type
  TTree<T> = class
    left, right: TTree<T>;
    value: T;
    class var made: integer;
    class var last: TTree<T>;
    constructor Create(v: T);
    function Leaf(v: T): TTree<T>;
    function Count: integer;
  end;

  TLink<T> = record
    value: T;
    next: ^TLink<T>;
  end;

constructor TTree<T>.Create(v: T);
begin
  value := v;
  made := made + 1;
  last := self
end;

function TTree<T>.Leaf(v: T): TTree<T>;
begin
  result := TTree<T>.Create(v)
end;

function TTree<T>.Count: integer;
begin
  result := 1;
  if left <> nil then result := result + left.Count;
  if right <> nil then result := result + right.Count
end;

function Fact<T>(n: T): T;
begin
  if n <= 1 then
    Fact := 1
  else
    Fact := n * Fact<T>(n - 1)
end;

var
  t: TTree<integer>;
  a, b: TLink<integer>;

begin
  t := TTree<integer>.Create(3);
  t.left := t.Leaf(4);
  t.right := TTree<integer>.Create(5);
  writeln(t.value, ' ', t.left.value, ' ', t.Count, ' ', TTree<integer>.made, ' ', TTree<integer>.last.value);
  a.value := 1;
  b.value := 2;
  a.next := @b;
  writeln(a.next^.value);
  writeln(Fact<integer>(5), ' ', Fact<int64>(20));
end.
