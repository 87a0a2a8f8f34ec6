// The objkzr form: `inherited specialize Name<T>`.
program generic_inherited_objkzr;
{$mode objkzr}
type
  TBase = class
    generic function Pick<T>(a, b: T): T;
  end;
  TDerived = class(TBase)
    function Both(a, b: LongInt): LongInt;
  end;
generic function TBase.Pick<T>(a, b: T): T;
begin
  result := b;
end;
function TDerived.Both(a, b: LongInt): LongInt;
begin
  result := a * 10 + inherited specialize Pick<LongInt>(a, b);
end;
var
  d: TDerived;
begin
  d := TDerived.Create;
  writeln(d.Both(1, 2));
  d.Free;
end.
