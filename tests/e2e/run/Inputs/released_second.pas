unit released_second;
{$mode objkzr}{$inline on}

interface

uses released_first;

function summary(const values: array of Int64): Int64;

implementation

function summary(const values: array of Int64): Int64;
var
  c: TCounter;
  i, best: Int64;
begin
  c.count := 0;
  c.total := 0;
  best := values[0];
  for i := 0 to High(values) do
  begin
    add_to(c, values[i]);
    best := specialize largest<Int64>(best, values[i]);
  end;
  summary := c.total * 1000 + best * 10 + c.count + clamp(triangle(4), 0, 5);
end;

end.
