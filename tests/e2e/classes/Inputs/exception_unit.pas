{ Exception classes of another unit, and a routine there that raises one. }
unit exception_unit;
{$mode objkzr}
interface
type
  EUnit = class
    code: LongInt;
    constructor Create(c: LongInt);
  end;
  EUnitChild = class(EUnit);
procedure fail_with(c: LongInt);
implementation
constructor EUnit.Create(c: LongInt);
begin
  code := c
end;
procedure fail_with(c: LongInt);
begin
  raise EUnitChild.Create(c)
end;
end.
