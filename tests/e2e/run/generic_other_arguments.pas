// A generic names itself with other arguments inside its own declaration
// and methods (its parameters swapped, or fixed types): record results,
// class fields and results whose specialisations name the first one
// again, a generic routine calling itself with its arguments swapped, and
// a field of a fixed specialisation; in mode objkzr here and mode delphi
// in a unit, specialised in the program, compiled with the unit and
// loaded from its compiled file.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./generic_other_arguments | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -Fu%t -FU%t -FE%t %s
// RUN: %run ./generic_other_arguments | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:pair one 1 | 1 one
// CHECK-NEXT:fixed 7 8 x
// CHECK-NEXT:link five 5 5 five
// CHECK-NEXT:pick end...
// CHECK-NEXT:delphi pair 2.5 two | uno 1
// CHECK-NEXT:delphi chain 3 7 2
// CHECK-NEXT:delphi describe <<<.>>>
// CHECK-EMPTY:
program generic_other_arguments;
{$mode objkzr}
{$modeswitch advancedrecords}

uses other_arguments_delphi;

type
  generic TDuo<K, V> = record
    key: K;
    value: V;
    function swapped: specialize TDuo<V, K>;
  end;

  generic TFixed<K, V> = record
    key: K;
    value: V;
    function other: specialize TFixed<LongInt, LongInt>;
  end;

  generic TLink<A, B> = class
    first: A;
    second: B;
    back: specialize TLink<B, A>;
    function flip: specialize TLink<B, A>;
  end;

function TDuo.swapped: specialize TDuo<V, K>;
begin
  Result.key := value;
  Result.value := key;
end;

function TFixed.other: specialize TFixed<LongInt, LongInt>;
begin
  Result.key := 7;
  Result.value := 8;
end;

function TLink.flip: specialize TLink<B, A>;
begin
  Result := specialize TLink<B, A>.Create;
  Result.first := second;
  Result.second := first;
  Result.back := Self;
end;

generic function pick<X, Y>(const a: X; const b: Y; n: LongInt): AnsiString;
begin
  if n = 0 then
    Result := 'end'
  else
    Result := specialize pick<Y, X>(b, a, n - 1) + '.';
end;

type
  TIntText = specialize TDuo<LongInt, AnsiString>;
  TTextInt = specialize TDuo<AnsiString, LongInt>;
  TTextFixed = specialize TFixed<AnsiString, Double>;
  TIntLink = specialize TLink<LongInt, AnsiString>;
  TDelphiPair = specialize TPair<Double, AnsiString>;
  TDelphiChain = specialize TChain<LongInt, Double>;
  TDelphiBack = specialize TChain<Double, LongInt>;

var
  p: TIntText;
  q: TTextInt;
  f: TTextFixed;
  link: TIntLink;
  dp: TDelphiPair;
  chain, other: TDelphiChain;
  back: TDelphiBack;
begin
  p.key := 1;
  p.value := 'one';
  q := p.swapped;
  WriteLn('pair ', q.key, ' ', q.value, ' | ', q.swapped.key, ' ', q.swapped.value);
  f.key := 'x';
  WriteLn('fixed ', f.other.key, ' ', f.other.value, ' ', f.key);
  link := TIntLink.Create;
  link.first := 5;
  link.second := 'five';
  WriteLn('link ', link.flip.first, ' ', link.flip.second, ' ', link.flip.back.first, ' ', link.flip.flip.second);
  WriteLn('pick ', specialize pick<LongInt, AnsiString>(1, 'x', 3));
  dp.key := 2.5;
  dp.value := 'two';
  WriteLn('delphi pair ', dp.Swapped.value:0:1, ' ', dp.Swapped.key, ' | ', dp.Keyed('uno').key, ' ',
          Trunc(dp.Keyed('uno').value) - 1);
  chain := TDelphiChain.Create;
  chain.first := 7;
  chain.second := 1.5;
  back := chain.Flip;
  other := back.Flip;
  WriteLn('delphi chain ', other.Flip.Depth, ' ', other.first, ' ', back.Depth * 2);
  WriteLn('delphi describe ', specialize Describe<LongInt, Double>(1, 2.0, 3));
end.
