{$mode iso}
{ ISO mode: every nested routine gets its parent frame pointer on the
  stack, and the caller removes it after each call. }
program iso_nested(output);
var r: integer;

procedure Outer(base: integer);
var mark: integer;

  procedure Inner(b: integer);
  begin r := r + b + base end;

  function Twice(b: integer): integer;
    function Deeper(c: integer): integer;
    begin Deeper := c * 2 + mark end;
  begin Twice := Deeper(b) + Deeper(b + 1) end;

begin
  mark := 1000;
  Inner(1);
  Inner(2);
  writeln(Twice(5), ' ', Twice(7));
  writeln(mark)
end;

begin
  r := 0;
  Outer(10);
  writeln(r);
  Outer(20);
  writeln(r)
end.
