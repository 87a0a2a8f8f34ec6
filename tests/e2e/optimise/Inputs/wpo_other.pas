program wpo_other;
{$mode objkzr}

type
  TOther = class
    function Value: Integer; virtual;
  end;

function TOther.Value: Integer;
begin
  Result := 7;
end;

var
  o: TOther;
begin
  o := TOther.Create;
  writeln(o.Value);
  o.Free;
end.
