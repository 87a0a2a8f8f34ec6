{ Array indexing: a sieve of primes and a prefix sum over it. }
program array_index;

const
  limit = 5000000;

var
  composite: array[0..limit] of Boolean;
  prefix: array[0..limit] of LongInt;
  i, j, round: LongInt;

begin
  for round := 1 to 4 do begin
    for i := 0 to limit do
      composite[i] := false;
    i := 2;
    while i * i <= limit do begin
      if not composite[i] then begin
        j := i * i;
        while j <= limit do begin
          composite[j] := true;
          j := j + i;
        end;
      end;
      i := i + 1;
    end;
  end;
  prefix[0] := 0;
  prefix[1] := 0;
  for i := 2 to limit do
    if composite[i] then prefix[i] := prefix[i - 1] else prefix[i] := prefix[i - 1] + 1;
  writeln(prefix[limit]);
end.
