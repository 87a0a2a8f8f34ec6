{ Spectral norm of the infinite matrix a(i, j) = 1 / ((i + j)(i + j + 1) / 2
  + i + 1), cut to 400 x 400, by ten rounds of the power method. }
program spectral_norm;

{$inline on}

const
  n = 400;

type
  TVector = array[0..n - 1] of Double;

var
  u, v, w: TVector;
  i: LongInt;
  vbv, vv: Double;

function a(i, j: LongInt): Double; inline;
begin
  a := 1.0 / ((i + j) * (i + j + 1) div 2 + i + 1);
end;

procedure multiply_av(const x: TVector; var y: TVector);
var
  i, j: LongInt;
  sum: Double;
begin
  for i := 0 to n - 1 do begin
    sum := 0.0;
    for j := 0 to n - 1 do sum := sum + a(i, j) * x[j];
    y[i] := sum;
  end;
end;

procedure multiply_atv(const x: TVector; var y: TVector);
var
  i, j: LongInt;
  sum: Double;
begin
  for i := 0 to n - 1 do begin
    sum := 0.0;
    for j := 0 to n - 1 do sum := sum + a(j, i) * x[j];
    y[i] := sum;
  end;
end;

procedure multiply_atav(const x: TVector; var y: TVector);
begin
  multiply_av(x, w);
  multiply_atv(w, y);
end;

begin
  for i := 0 to n - 1 do u[i] := 1.0;
  for i := 1 to 10 do begin
    multiply_atav(u, v);
    multiply_atav(v, u);
  end;
  vbv := 0.0;
  vv := 0.0;
  for i := 0 to n - 1 do begin
    vbv := vbv + u[i] * v[i];
    vv := vv + v[i] * v[i];
  end;
  writeln(sqrt(vbv / vv):0:9);
end.
