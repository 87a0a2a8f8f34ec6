unit released_first;
{$mode objkzr}{$inline on}

interface

type
  TCounter = record
    count, total: Int64;
  end;

// Kept for inlining in the units and programs that use this one.
function clamp(n, low, high: Int64): Int64; inline;
// Specialised by the units that use this one.
generic function largest<T>(a, b: T): T;
// Nested routines and local types, all released with the unit's bodies.
function triangle(n: Int64): Int64;
procedure add_to(var c: TCounter; n: Int64);

implementation

function clamp(n, low, high: Int64): Int64;
var
  r: Int64;
begin
  r := n;
  if r < low then r := low;
  if r > high then r := high;
  clamp := r;
end;

generic function largest<T>(a, b: T): T;
var
  r: T;
begin
  r := a;
  if b > a then r := b;
  largest := r;
end;

function triangle(n: Int64): Int64;
type
  TSteps = array[0..3] of Int64;
var
  steps: TSteps;
  i, sum: Int64;

  function step(k: Int64): Int64;
    function twice(m: Int64): Int64;
    begin
      twice := m + m;
    end;
  begin
    step := twice(k) div 2;
  end;

begin
  sum := 0;
  for i := 0 to 3 do steps[i] := i;
  for i := 1 to n do sum := sum + step(i);
  triangle := sum + steps[3] - 3;
end;

procedure add_to(var c: TCounter; n: Int64);
begin
  c.count := c.count + 1;
  c.total := c.total + clamp(n, 0, 100);
end;

end.
