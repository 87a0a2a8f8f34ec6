// Methods of type helpers called on values of the extended types: a
// variable (whose value a method may change), a constant without storage,
// a literal, a string constant, an enumeration value, and a static class
// method through the type.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./type_helper_calls | FileCheck %s
// CHECK: 42 14 -7 0
// CHECK-NEXT: 25
// CHECK-NEXT: 3 abc! 5 hi!
// CHECK-NEXT: green blue red red
program type_helper_calls;
{$mode objkzr}
{$H+}
{$modeswitch typehelpers}
type
  TColour = (red, green, blue);
  TIntHelper = type helper for LongInt
    function Twice: LongInt;
    procedure Bump(by: LongInt);
    class function Zero: LongInt; static;
  end;
  // An integer literal has the smallest type that holds it.
  TShortHelper = type helper for ShortInt
    function Negated: ShortInt;
  end;
  TStrHelper = type helper for string
    function Len: LongInt;
    function Shout: string;
  end;
  TColourHelper = type helper for TColour
    function Name: string;
    function Next: TColour;
  end;
function TIntHelper.Twice: LongInt;
begin
  result := Self * 2;
end;
procedure TIntHelper.Bump(by: LongInt);
begin
  Self := Self + by;
end;
class function TIntHelper.Zero: LongInt;
begin
  result := 0;
end;
function TShortHelper.Negated: ShortInt;
begin
  result := -Self;
end;
function TStrHelper.Len: LongInt;
begin
  result := Length(Self);
end;
function TStrHelper.Shout: string;
begin
  result := Self + '!';
end;
function TColourHelper.Name: string;
begin
  case Self of
    red: result := 'red';
    green: result := 'green';
  else
    result := 'blue';
  end;
end;
function TColourHelper.Next: TColour;
begin
  if Self = blue then result := red else result := Succ(Self);
end;
var
  i: LongInt;
  s: string;
  c: TColour;
begin
  i := 21;
  writeln(i.Twice, ' ', LongInt(7).Twice, ' ', 7.Negated, ' ', LongInt.Zero);
  i.Bump(4);
  writeln(i);
  s := 'abc';
  writeln(s.Len, ' ', s.Shout, ' ', 'hello'.Len, ' ', 'hi'.Shout);
  c := green;
  writeln(c.Name, ' ', c.Next.Name, ' ', blue.Next.Name, ' ', TColour.red.Name);
end.
