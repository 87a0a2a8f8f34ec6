program specialize_routine_delphi;
{$mode delphi}
function Twice<T>(x: T): T;
begin
  result := x + x;
end;
var
  n: LongInt;
begin
  n := Twice<LongInt>(21) + Twice<Word>(2);
  n := 1 + Twice<Byte>(3) * 2;
  n := Twice<LongInt, Byte>(1);
end.
