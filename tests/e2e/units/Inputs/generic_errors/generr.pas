// A default value and a body that fit numbers but not Boolean.
unit generr;
{$mode objkzr}
{$modeswitch advancedrecords}
interface
type
  generic TBox<T> = record
    a: T;
    procedure Init(x: T = 5);
  end;
  generic TAdder<T> = record
    v: T;
    procedure Put(x: T);
  end;
implementation
procedure TBox.Init(x: T);
begin
  a := x;
end;

procedure TAdder.Put(x: T);
begin
  v := x * 2;
end;
end.
