program unused_code;
{$mode objkzr}
{$linklib libhelpers.a}

type
  TUnusedThing = class
    value: longint;
    procedure grow; virtual;
    function twice: longint; virtual;
  end;

procedure TUnusedThing.grow;
begin
  value := value * 3 + 1;
end;

function TUnusedThing.twice: longint;
begin
  twice := value * 2;
end;

procedure unused_routine(n: longint);
var
  i: longint;
begin
  for i := 1 to n do
    writeln('never ', i, ' ', i * i, ' ', i * i * i);
end;

function helper_used: longint; cdecl; external;

function used_routine(n: longint): longint;
begin
  used_routine := n * 2;
end;

begin
  writeln('used ', used_routine(21), ' ', helper_used);
end.
