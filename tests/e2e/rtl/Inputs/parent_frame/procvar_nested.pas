{ A nested routine called through an "is nested" routine variable, in the
  default mode, and a cdecl function whose result comes back through a
  hidden address, called often enough that a lost stack slot per call
  overflows the stack. }
{$mode objkzr}
{$modeswitch nestedprocvars}
program procvar_nested;

type
  TStep = procedure(a, b: longint) is nested;
  TTriple = record a, b, c: longint end;

procedure Repeat3(step: TStep);
begin
  step(1, 2);
  step(3, 4);
  step(5, 6)
end;

procedure Outer;
var sum: longint;

  procedure Accumulate(a, b: longint);
  begin sum := sum + a * 10 + b end;

var v: TStep;
begin
  sum := 0;
  Repeat3(@Accumulate);
  v := @Accumulate;
  v(7, 8);
  v(9, 9);
  writeln(sum)
end;

function MakeTriple(x, y: longint): TTriple; cdecl;
begin
  MakeTriple.a := x;
  MakeTriple.b := y;
  MakeTriple.c := x + y
end;

var
  i: longint;
  t: TTriple;
  s: int64;
begin
  Outer;
  Outer;
  s := 0;
  for i := 1 to 3000000 do begin
    t := MakeTriple(i, 2);
    s := s + t.c
  end;
  writeln(s)
end.
