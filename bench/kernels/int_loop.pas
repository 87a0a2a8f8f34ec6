{ Integer arithmetic in a counting loop: a linear congruential sequence
  folded into a checksum. }
program int_loop;

var
  i, x, sum: Int64;

begin
  x := 12345;
  sum := 0;
  for i := 1 to 50000000 do begin
    x := (x * 1103515245 + 12345) and $7FFFFFFF;
    sum := sum xor (x shr 3) + i;
  end;
  writeln(sum);
end.
