{ Real arithmetic: a series for pi and a damped recurrence. }
program real_arith;

var
  i: LongInt;
  s, sign, x, v: Double;

begin
  s := 0.0;
  sign := 1.0;
  for i := 0 to 20000000 do begin
    s := s + sign / (2.0 * i + 1.0);
    sign := -sign;
  end;
  x := 1.0;
  v := 0.0;
  for i := 1 to 10000000 do begin
    v := v * 0.999 - x * 0.001;
    x := x + v * 0.01;
  end;
  writeln(4.0 * s:0:9, ' ', x:0:9);
end.
