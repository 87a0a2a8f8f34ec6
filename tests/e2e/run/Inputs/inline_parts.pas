unit inline_parts;
{$mode objkzr}{$inline on}

interface

type
  TPair = record
    a, b: Int64;
  end;

function square(n: Int64): Int64; inline;
function sum_squares(a, b: Int64): Int64; inline;
procedure swap(var a, b: Int64); inline;
function spread(const p: TPair): Int64; inline;
// Reads a variable of the implementation: inlined in this unit only.
function scaled(n: Int64): Int64; inline;
function scaled_here(n: Int64): Int64;

implementation

var
  scale: Int64 = 3;

function square(n: Int64): Int64;
begin
  square := n * n;
end;

function sum_squares(a, b: Int64): Int64;
begin
  sum_squares := square(a) + square(b);
end;

procedure swap(var a, b: Int64);
var
  t: Int64;
begin
  t := a;
  a := b;
  b := t;
end;

function spread(const p: TPair): Int64;
begin
  if p.a > p.b then exit(p.a - p.b);
  spread := p.b - p.a;
end;

function scaled(n: Int64): Int64;
begin
  scaled := n * scale;
end;

function scaled_here(n: Int64): Int64;
begin
  scaled_here := scaled(n) + 1;
end;

end.
