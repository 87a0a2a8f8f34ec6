unit inlined;
{$mode objkzr}{$inline on}

interface

function square(n: LongInt): LongInt; inline;
procedure swap(var a, b: LongInt); inline;
// Uses a variable of the implementation: inlined in this unit only.
function scaled(n: LongInt): LongInt; inline;
function scaled_here(n: LongInt): LongInt;

implementation

var
  scale: LongInt = 3;

function square(n: LongInt): LongInt;
begin
  square := n * n;
end;

procedure swap(var a, b: LongInt);
var
  t: LongInt;
begin
  t := a;
  a := b;
  b := t;
end;

function scaled(n: LongInt): LongInt;
begin
  scaled := n * scale;
end;

function scaled_here(n: LongInt): LongInt;
begin
  scaled_here := scaled(n) + 1;
end;

end.
