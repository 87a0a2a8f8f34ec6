// Nested types of a generic take the specialisation's arguments while the
// specialisation is read: a nested record's and a nested class's methods get
// their bodies from the generic's, and virtual methods of a generic class
// are its specialisations' virtual methods; a local type of a specialised
// method is built for its arguments, a pointer to the generic inside its
// declaration points to the specialisation, a generic method may
// specialise a generic routine with its own type's parameter, whose body
// comes with the method's, and the generic arrays of a unit,
// static or dynamic, are specialised like records, from source and again
// from the compiled unit.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t -Fu%{inputs} %s
// RUN: %run ./generic_nested | FileCheck %s
// RUN: rm generic_nested generic_nested.o
// RUN: %rtl_qxc -FE%t -FU%t -Fu%{inputs} %s 2>&1 | FileCheck %s --check-prefix=AGAIN --allow-empty
// RUN: %run ./generic_nested | FileCheck %s
// AGAIN-NOT: {{Error|Fatal}}
// CHECK: 41 41
// CHECK-NEXT: {{ *}}2.500000000000000E+000 ab
// CHECK-NEXT: 32 8 6 3 TRUE
// CHECK-NEXT: 12 8
// CHECK-NEXT: 42 ab-ab
program generic_nested;
{$mode objkzr}{$modeswitch advancedrecords}
uses genshapes;
type
  generic TOuter<T> = record
    type
      TIn = record
        v: T;
        function Twice: T;
      end;
    var
      f: TIn;
    function Get: T;
  end;

  generic TTree<T> = class
    type
      TNode = class
        value: T;
        function Show: string; virtual;
      end;
    var
      root: TNode;
    constructor Create(const v: T);
    destructor Destroy; override;
  end;


generic function Doubled<U>(const a: U): U;
begin
  result := a + a;
end;

type
  generic TCell<T> = class
    v: T;
    function Get: T;
  end;

function TCell.Get: T;
begin
  result := specialize Doubled<T>(v);
end;

function TOuter.TIn.Twice: T;
begin
  result := v + v;
end;

function TOuter.Get: T;
type
  TLocal = record a, b: T; end;
var
  l: TLocal;
begin
  l.a := f.Twice;
  l.b := f.v div f.v;
  result := l.a + l.b;
end;

function TTree.TNode.Show: string;
begin
  WriteStr(result, value);
end;

constructor TTree.Create(const v: T);
begin
  root := TNode.Create;
  root.value := v;
end;

destructor TTree.Destroy;
begin
  root.Free;
end;

type
  generic TLink<T> = record
    v: T;
    next: ^TLink;
  end;
  TOuterL = specialize TOuter<LongInt>;
  TOuterQ = specialize TOuter<Int64>;
  TRealTree = specialize TTree<Double>;
  TStrTree = specialize TTree<string>;
  TV = specialize TVec<Int64>;
  TW = specialize TVec<Word>;
  TM = specialize TMat<Byte>;
  TL = specialize TList<LongInt>;
  TLinkQ = specialize TLink<Int64>;
  TCellL = specialize TCell<LongInt>;
  TCellS = specialize TCell<string>;

var
  o: TOuterL;
  q: TOuterQ;
  r: TRealTree;
  s: TStrTree;
  w: TW;
  a, b: TLinkQ;
  cl: TCellL;
  cs: TCellS;
begin
  o.f.v := 20;
  q.f.v := 20;
  writeln(o.Get, ' ', q.Get);
  r := TRealTree.Create(2.5);
  s := TStrTree.Create('ab');
  writeln(r.root.Show, ' ', s.root.Show);
  r.Free;
  s.Free;
  w[3] := 3;
  writeln(SizeOf(TV), ' ', SizeOf(TW), ' ', SizeOf(TM), ' ', w[3], ' ', SizeOf(TL) = SizeOf(Pointer));
  a.v := 5;
  b.v := 7;
  a.next := @b;
  writeln(a.v + a.next^.v, ' ', SizeOf(a.next^.v));
  cl := TCellL.Create;
  cl.v := 21;
  cs := TCellS.Create;
  cs.v := 'ab-';
  writeln(cl.Get, ' ', cs.Get);
  cl.Free;
  cs.Free;
end.
