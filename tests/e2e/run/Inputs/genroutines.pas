unit genroutines;
{$mode objkzr}
interface
generic function Twice<T>(a: T): T;
generic function Thrice<T>(a: T): T;
function TwiceInside(a: LongInt): LongInt;
implementation
generic function Twice<T>(a: T): T;
begin
  result := a + a;
end;
generic function Thrice<T>(a: T): T;
begin
  result := specialize Twice<T>(a) + a;
end;
function TwiceInside(a: LongInt): LongInt;
begin
  result := specialize Twice<LongInt>(a) + 1;
end;
end.
