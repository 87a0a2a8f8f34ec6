program specialize_routine;
{$mode objkzr}
generic function Twice<T>(x: T): T;
begin
  result := x + x;
end;
var
  n: LongInt;
begin
  n := specialize Twice<LongInt>(21) + specialize Twice<Word>(2);
  n := 1 + specialize Twice<Byte>(3) * 2;
  n := specialize Twice<LongInt, Byte>(1);
end.
