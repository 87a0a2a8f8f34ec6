unit gennobody;
{$mode objkzr}
interface
type
  generic THolder<T> = class
    value: T;
    procedure Store(v: T);
    function Fetch: T;
  end;
implementation
procedure THolder.Store(v: T);
begin
  value := v;
end;
end.
