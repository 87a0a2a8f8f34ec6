program gennobody_prog;
{$mode objkzr}
uses gennobody;
type
  TIntHolder = specialize THolder<LongInt>;
var
  h: TIntHolder;
begin
  h := TIntHolder.Create;
  h.Store(1);
  h.Free;
end.
