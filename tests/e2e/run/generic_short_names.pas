// In a generic's own declaration and methods its name without arguments
// stands for the generic, and in each specialisation for that
// specialisation: results, parameters and locals of records specialised
// with Int64, Byte, Double and strings (of the specialisation's size, with
// all their fields), a class's methods returning the class, and a generic
// declared in a unit and specialised in the program.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./generic_short_names | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./generic_short_names | FileCheck --match-full-lines %s
// CHECK:int64 7 1234567890123 16
// CHECK-NEXT:combined 1234567890130 1234567890130
// CHECK-NEXT:byte 3 200 2
// CHECK-NEXT:double 0.25 1.50 16
// CHECK-NEXT:string world hello
// CHECK-NEXT:class 1234567890123 TRUE text
// CHECK-NEXT:unit 2 3 1 12
// CHECK-NEXT:unit 5000000000 1 2 5000000006
// CHECK-EMPTY:
program generic_short_names;
{$mode objkzr}
{$modeswitch advancedrecords}

uses short_name_triples;

type
  generic TPair<T> = record
    a, b: T;
    function swapped: TPair;
    function combine(const other: TPair): TPair;
    class function make(x, y: T): TPair; static;
  end;

  generic TBox<T> = class
    v: T;
    function same: TBox;
    function put(x: T): TBox;
  end;

function TPair.swapped: TPair;
begin
  result.a := b;
  result.b := a;
end;

function TPair.combine(const other: TPair): TPair;
var
  sum: TPair;
begin
  sum.a := a + other.a;
  sum.b := b + other.b;
  result := sum;
end;

class function TPair.make(x, y: T): TPair;
begin
  result.a := x;
  result.b := y;
end;

function TBox.same: TBox;
begin
  result := self;
end;

function TBox.put(x: T): TBox;
begin
  v := x;
  result := self;
end;

type
  TIntPair = specialize TPair<Int64>;
  TBytePair = specialize TPair<Byte>;
  TRealPair = specialize TPair<Double>;
  TTextPair = specialize TPair<string>;
  TIntBox = specialize TBox<Int64>;
  TTextBox = specialize TBox<string>;
  TIntTriple = specialize TTriple<LongInt>;
  TBigTriple = specialize TTriple<Int64>;

var
  p, q: TIntPair;
  bp: TBytePair;
  rp: TRealPair;
  tp: TTextPair;
  b, c: TIntBox;
  s: TTextBox;
  tri: TIntTriple;
  big: TBigTriple;

begin
  p := TIntPair.make(1234567890123, 7);
  q := p.swapped;
  writeln('int64 ', q.a, ' ', q.b, ' ', SizeOf(q));
  q := p.combine(q);
  writeln('combined ', q.a, ' ', q.b);
  bp := TBytePair.make(200, 3);
  bp := bp.swapped;
  writeln('byte ', bp.a, ' ', bp.b, ' ', SizeOf(bp));
  rp := TRealPair.make(1.5, 0.25);
  rp := rp.swapped;
  writeln('double ', rp.a:0:2, ' ', rp.b:0:2, ' ', SizeOf(rp));
  tp := TTextPair.make('hello', 'world');
  tp := tp.swapped;
  writeln('string ', tp.a, ' ', tp.b);
  b := TIntBox.Create;
  c := b.put(1234567890123).same;
  s := TTextBox.Create;
  writeln('class ', c.v, ' ', c = b, ' ', s.put('text').same.v);
  b.Free;
  s.Free;
  tri.x := 1; tri.y := 2; tri.z := 3;
  tri := tri.rotated;
  writeln('unit ', tri.x, ' ', tri.y, ' ', tri.z, ' ', tri.sum(tri));
  big.x := 1; big.y := 2; big.z := 5000000000;
  big := big.rotated;
  big := big.rotated;
  writeln('unit ', big.x, ' ', big.y, ' ', big.z, ' ', big.sum(big) div 2 + 3);
end.
