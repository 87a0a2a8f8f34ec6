unit fuzzunit;
{$mode objkzr}
interface
type
  TCounter = class
    count: LongInt;
    procedure Step(by: LongInt = 1);
  end;
  generic TPair<A, B> = record
    first: A;
    second: B;
  end;
const
  Limit = 100;
function Twice(x: LongInt): LongInt; inline;
implementation
procedure TCounter.Step(by: LongInt);
begin
  if count + by <= Limit then
    count := count + by;
end;
function Twice(x: LongInt): LongInt;
begin
  Twice := x + x;
end;
var
  started: Boolean;
initialization
  started := True;
finalization
  started := False;
end.
