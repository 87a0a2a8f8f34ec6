{ Fannkuch-redux for 10 elements: every permutation in the order of the
  counting method, the flips of pancakes until the first is 1, the
  checksum of the flips (signed by the permutation's parity) and the most
  flips. }
program fannkuch_redux;

const
  n = 10;

type
  TPermutation = array[0..n - 1] of LongInt;

var
  perm, perm1, count: TPermutation;
  i, j, k, r, flips, max_flips, checksum, permutation_count, t, first: LongInt;
  done: Boolean;

begin
  for i := 0 to n - 1 do perm1[i] := i;
  r := n;
  max_flips := 0;
  checksum := 0;
  permutation_count := 0;
  done := False;
  while not done do begin
    while r <> 1 do begin
      count[r - 1] := r;
      r := r - 1;
    end;
    for i := 0 to n - 1 do perm[i] := perm1[i];
    flips := 0;
    k := perm[0];
    while k <> 0 do begin
      i := 0;
      j := k;
      while i < j do begin
        t := perm[i];
        perm[i] := perm[j];
        perm[j] := t;
        i := i + 1;
        j := j - 1;
      end;
      flips := flips + 1;
      k := perm[0];
    end;
    if flips > max_flips then max_flips := flips;
    if permutation_count mod 2 = 0 then checksum := checksum + flips else checksum := checksum - flips;
    permutation_count := permutation_count + 1;
    while True do begin
      if r = n then begin
        done := True;
        break;
      end;
      first := perm1[0];
      for i := 0 to r - 1 do perm1[i] := perm1[i + 1];
      perm1[r] := first;
      count[r] := count[r] - 1;
      if count[r] > 0 then break;
      r := r + 1;
    end;
  end;
  writeln(checksum, ' ', max_flips);
end.
