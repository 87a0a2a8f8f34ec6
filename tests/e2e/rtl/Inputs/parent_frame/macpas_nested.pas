{ Mode MacPas: the same for its nested routines. }
{$mode macpas}
program macpas_nested;
var total: longint;

procedure Outer(k: longint);
var local: longint;

  procedure Add(a, b: longint);
  begin local := local + a * b + k end;

begin
  local := 0;
  Add(1, 2);
  Add(3, 4);
  Add(5, 6);
  total := total + local
end;

begin
  total := 0;
  Outer(1);
  Outer(2);
  writeln(total)
end.
