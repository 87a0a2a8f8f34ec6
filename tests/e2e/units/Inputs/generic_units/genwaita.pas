unit genwaita;
{$mode objkzr}
interface
type
  generic TCounter<T> = class
    total: T;
    procedure Add(v: T);
  end;
generic function Twice<T>(v: T): T;
function CountFromB: LongInt;
implementation
uses genwaitb;
procedure TCounter.Add(v: T);
begin
  total := total + v;
end;
generic function Twice<T>(v: T): T;
begin
  result := v + v;
end;
function CountFromB: LongInt;
begin
  result := SumTo(4) * 10;
end;
end.
