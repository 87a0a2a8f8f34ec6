// Types and routines that name themselves: a class with fields of its own
// type; a generic class with fields, a class variable, a method's
// parameter-less result and a constructor call of its own plain name, and
// a result written as its own specialisation; class variables read and
// written in its methods and through the specialisation; a generic record
// pointing to itself and returning itself; generic functions calling their
// own specialisation and assigning their own name or exiting with a value.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./self_references | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./self_references | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:5
// CHECK-NEXT:3 4 4 6 4 4 6
// CHECK-NEXT:2 7 x
// CHECK-NEXT:120 2432902008176640000 55
// CHECK-EMPTY:
program self_references;
{$mode objkzr}
{$modeswitch advancedrecords}

type
  TNode = class
    next: TNode;
    value: integer;
  end;

  generic TTree<T> = class
    left, right: TTree;
    value: T;
    class var made: integer;
    class var last: TTree;
    constructor Create(v: T);
    function Leaf(v: T): TTree;
    function Other: specialize TTree<T>;
    function Count: integer;
  end;

  generic TLink<T> = record
    value: T;
    next: ^TLink;
    function Same: TLink;
  end;

  TIntTree = specialize TTree<integer>;
  TIntLink = specialize TLink<integer>;
  TCharLink = specialize TLink<char>;

constructor TTree.Create(v: T);
begin
  value := v;
  made := made + 1;
  last := self
end;

function TTree.Leaf(v: T): TTree;
begin
  result := TTree.Create(v)
end;

function TTree.Other: specialize TTree<T>;
begin
  result := left
end;

function TTree.Count: integer;
begin
  result := 1;
  if left <> nil then result := result + left.Count;
  if right <> nil then result := result + right.Count
end;

function TLink.Same: TLink;
begin
  result := self
end;

generic function Fact<T>(n: T): T;
begin
  if n <= 1 then
    Fact := 1
  else
    Fact := n * specialize Fact<T>(n - 1)
end;

generic function Sum<T>(n: T): T;
begin
  if n = 0 then
    exit(0);
  result := n + specialize Sum<T>(n - 1)
end;

var
  node: TNode;
  t: TIntTree;
  a, b: TIntLink;
  c: TCharLink;

begin
  node := TNode.Create;
  node.next := TNode.Create;
  node.next.value := 5;
  writeln(node.next.value);
  t := TIntTree.Create(3);
  t.left := t.Leaf(4);
  t.right := TIntTree.Create(5);
  t.left.left := t.left.Leaf(6);
  writeln(t.value, ' ', t.left.value, ' ', t.Other.value, ' ', t.left.left.value, ' ', t.Count, ' ',
          TIntTree.made, ' ', TIntTree.last.value);
  a.value := 1;
  b.value := 2;
  a.next := @b;
  b.next := nil;
  c.value := 'x';
  writeln(a.next^.value, ' ', a.Same.next^.value + 5, ' ', c.Same.value);
  writeln(specialize Fact<integer>(5), ' ', specialize Fact<int64>(20), ' ', specialize Sum<integer>(10));
end.
