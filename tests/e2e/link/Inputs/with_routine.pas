program with_routine;

function used_routine(n: longint): longint;
begin
  used_routine := n * 2;
end;

begin
  writeln('used ', used_routine(21));
end.
