{ String building: short strings from numbers and parts, and an ansi
  string grown a piece at a time. }
program string_build;

var
  s, part: ShortString;
  a: AnsiString;
  i, total: LongInt;

begin
  total := 0;
  for i := 1 to 300000 do begin
    str(i, part);
    s := 'n=' + part;
    s := s + '/' + part;
    total := total + length(s);
  end;
  a := '';
  for i := 1 to 200000 do
    a := a + 'xy';
  writeln(total, ' ', length(a));
end.
