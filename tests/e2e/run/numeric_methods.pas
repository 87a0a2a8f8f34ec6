// Numerical methods with reals and formatted output: Gaussian elimination
// with partial pivoting on static matrices, bisection and Newton's method
// through routine values, Simpson's rule, running statistics, a
// least-squares line, Runge-Kutta, a table of functions, fixed and
// scientific formats, rounding, single, currency and extended values,
// complex numbers as records with operators, and determinants of dynamic
// matrices.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./numeric_methods > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./numeric_methods | cmp - out.txt
// RUN: %rtl_qxc -O2 -Cr -Co -CE -FU%t -FE%t %s
// RUN: %run ./numeric_methods | cmp - out.txt
// CHECK:solution 2.697703 0.164450 1.379686 2.719468
// CHECK-NEXT:residual below 1e-12: TRUE
// CHECK-NEXT:singular TRUE
// CHECK-NEXT:bisection 2.094551482 in 34 steps
// CHECK-NEXT:newton    2.094551481542 in 5 steps, f = TRUE
// CHECK-NEXT:normal within 1: 0.68268949
// CHECK-NEXT:normal within 2: 0.95449973
// CHECK-NEXT:1/x^2 on [1,10]: 0.90000000
// CHECK-NEXT:sin^2 on [0,pi]: 1.57079633 (1.57079633)
// CHECK-NEXT:samples 8 mean 9.0250 sd 4.8960 range 2.1..16.1
// CHECK-NEXT:line y = 1.9976x + 0.0357, r = 0.999419
// CHECK-NEXT:rk4   5 steps 0.3679036698 error  2.42E-005
// CHECK-NEXT:rk4  10 steps 0.3678810664 error  1.63E-006
// CHECK-NEXT:rk4  20 steps 0.3678795437 error  1.03E-007
// CHECK-NEXT:rk4  40 steps 0.3678794476 error  6.41E-009
// CHECK-NEXT:   x     sqrt(x)    ln(x)      exp(x)        tan(x)
// CHECK-NEXT: 0.25   0.500000  -1.386294   1.284025    0.25534192
// CHECK-NEXT: 0.50   0.707107  -0.693147   1.648721    0.54630249
// CHECK-NEXT: 0.75   0.866025  -0.287682   2.117000    0.93159646
// CHECK-NEXT: 1.00   1.000000   0.000000   2.718282    1.55740772
// CHECK-NEXT: 1.25   1.118034   0.223144   3.490343    3.00956967
// CHECK-NEXT: 1.50   1.224745   0.405465   4.481689   14.10141995
// CHECK-NEXT:scientific  6.022140760000000E+023 -1.602176634000000E-019  1.0000000E+00  0.0000000E+00
// CHECK-NEXT:widths [   3.142] [-3] [10000000000] [ 1.2346E+002]
// CHECK-NEXT:rounding 2 4 -2 -2 -2.0 0.75
// CHECK-NEXT:single 0.10000000 0.30000001 4
// CHECK-NEXT:currency 59.00 14.7500
// CHECK-NEXT:extended 0.333333333333333 TRUE
// CHECK-NEXT:power 1024 0.12500 3.375
// CHECK-NEXT:pi 3.141592653589793 atan 3.141592653589793
// CHECK-NEXT:complex 4.0000 + 2.0000i | 11.0000 - 2.0000i | -1.0000 + 2.0000i | 5.0
// CHECK-NEXT:roots -1.0000 + 2.0000i and -1.0000 - 2.0000i
// CHECK-NEXT:roots 2.0000 + 0.0000i and 1.0000 + 0.0000i
// CHECK-NEXT:hilbert 1 det  1.000000E+000
// CHECK-NEXT:hilbert 2 det  8.333333E-002
// CHECK-NEXT:hilbert 3 det  4.629630E-004
// CHECK-NEXT:hilbert 4 det  1.653439E-007
// CHECK-NEXT:hilbert 5 det  3.749295E-012
// CHECK-NEXT:det 4.000000 rows 3 cols 3
// CHECK-EMPTY:
program numeric_methods;
{$mode objkzr}
{$modeswitch advancedrecords}

{ Numerical methods with formatted output: linear equations by Gaussian
  elimination with partial pivoting, roots by bisection and Newton's
  method, integrals by Simpson's rule, a least-squares line, running
  statistics, an ODE by Runge-Kutta, and a table of functions. }

const
  N = 4;
  Eps = 1e-12;

type
  TVector = array[1..N] of Double;
  TMatrix = array[1..N, 1..N] of Double;
  TFunc = function(x: Double): Double;

  TStats = record
    count: LongInt;
    mean, m2: Double;
    lo, hi: Double;
  end;

  TSample = record
    x, y: Double;
  end;

  TComplex = record
    re, im: Double;
    class operator +(const a, b: TComplex): TComplex;
    class operator -(const a, b: TComplex): TComplex;
    class operator *(const a, b: TComplex): TComplex;
    class operator /(const a, b: TComplex): TComplex;
    function Modulus: Double;
    function Text: AnsiString;
  end;

  TDynMatrix = array of array of Double;

class operator TComplex.+(const a, b: TComplex): TComplex;
begin
  Result.re := a.re + b.re;
  Result.im := a.im + b.im;
end;

class operator TComplex.-(const a, b: TComplex): TComplex;
begin
  Result.re := a.re - b.re;
  Result.im := a.im - b.im;
end;

class operator TComplex.*(const a, b: TComplex): TComplex;
begin
  Result.re := a.re * b.re - a.im * b.im;
  Result.im := a.re * b.im + a.im * b.re;
end;

class operator TComplex./(const a, b: TComplex): TComplex;
var
  d: Double;
begin
  d := b.re * b.re + b.im * b.im;
  Result.re := (a.re * b.re + a.im * b.im) / d;
  Result.im := (a.im * b.re - a.re * b.im) / d;
end;

function TComplex.Modulus: Double;
begin
  Result := Sqrt(re * re + im * im);
end;

function TComplex.Text: AnsiString;
var
  r, i: ShortString;
begin
  Str(re:0:4, r);
  Str(Abs(im):0:4, i);
  if im < 0 then Result := r + ' - ' + i + 'i' else Result := r + ' + ' + i + 'i';
end;

function Complex(re, im: Double): TComplex;
begin
  Result.re := re;
  Result.im := im;
end;

{ The roots of z^2 + bz + c by the quadratic formula in complex numbers. }
procedure QuadraticRoots(const b, c: TComplex; out z1, z2: TComplex);
var
  d, r: TComplex;
  m, angle: Double;
begin
  d := b * b - Complex(4, 0) * c;
  m := Sqrt(d.Modulus);
  if d.re = 0 then angle := Pi / 2 else angle := ArcTan(d.im / d.re);
  if d.re < 0 then angle := angle + Pi;
  r := Complex(m * Cos(angle / 2), m * Sin(angle / 2));
  z1 := (Complex(0, 0) - b + r) / Complex(2, 0);
  z2 := (Complex(0, 0) - b - r) / Complex(2, 0);
end;

{ The determinant of a square matrix of any size, by elimination on a copy. }
function Determinant(const m: TDynMatrix): Double;
var
  a: TDynMatrix;
  n, i, j, k, p: LongInt;
  f: Double;
  row: array of Double;
begin
  n := Length(m);
  SetLength(a, n);
  for i := 0 to n - 1 do a[i] := Copy(m[i]);
  Result := 1;
  for k := 0 to n - 1 do begin
    p := k;
    for i := k + 1 to n - 1 do
      if Abs(a[i][k]) > Abs(a[p][k]) then p := i;
    if a[p][k] = 0 then Exit(0);
    if p <> k then begin
      row := a[p];
      a[p] := a[k];
      a[k] := row;
      Result := -Result;
    end;
    Result := Result * a[k][k];
    for i := k + 1 to n - 1 do begin
      f := a[i][k] / a[k][k];
      for j := k to n - 1 do a[i][j] := a[i][j] - f * a[k][j];
    end;
  end;
end;

function Hilbert(n: LongInt): TDynMatrix;
var
  i, j: LongInt;
begin
  SetLength(Result, n, n);
  for i := 0 to n - 1 do
    for j := 0 to n - 1 do
      Result[i][j] := 1 / (i + j + 1);
end;

function Power(base: Double; e: LongInt): Double;
var
  i: LongInt;
begin
  Result := 1.0;
  for i := 1 to Abs(e) do Result := Result * base;
  if e < 0 then Result := 1.0 / Result;
end;

function Tan(x: Double): Double;
begin
  Result := Sin(x) / Cos(x);
end;

procedure Solve(a: TMatrix; b: TVector; out x: TVector; out singular: Boolean);
var
  i, j, k, p: LongInt;
  t, f: Double;
begin
  singular := False;
  for k := 1 to N do begin
    p := k;
    for i := k + 1 to N do
      if Abs(a[i, k]) > Abs(a[p, k]) then p := i;
    if Abs(a[p, k]) < Eps then begin
      singular := True;
      Exit;
    end;
    if p <> k then begin
      for j := 1 to N do begin
        t := a[k, j];
        a[k, j] := a[p, j];
        a[p, j] := t;
      end;
      t := b[k];
      b[k] := b[p];
      b[p] := t;
    end;
    for i := k + 1 to N do begin
      f := a[i, k] / a[k, k];
      for j := k to N do a[i, j] := a[i, j] - f * a[k, j];
      b[i] := b[i] - f * b[k];
    end;
  end;
  for i := N downto 1 do begin
    t := b[i];
    for j := i + 1 to N do t := t - a[i, j] * x[j];
    x[i] := t / a[i, i];
  end;
end;

function Residual(const a: TMatrix; const b, x: TVector): Double;
var
  i, j: LongInt;
  r: Double;
begin
  Result := 0;
  for i := 1 to N do begin
    r := -b[i];
    for j := 1 to N do r := r + a[i, j] * x[j];
    if Abs(r) > Result then Result := Abs(r);
  end;
end;

function Bisect(f: TFunc; lo, hi: Double; out steps: LongInt): Double;
var
  mid: Double;
begin
  steps := 0;
  while hi - lo > 1e-10 do begin
    mid := (lo + hi) / 2;
    if (f(lo) < 0) = (f(mid) < 0) then lo := mid else hi := mid;
    Inc(steps);
  end;
  Result := (lo + hi) / 2;
end;

function Newton(f, df: TFunc; x: Double; out steps: LongInt): Double;
var
  dx: Double;
begin
  steps := 0;
  repeat
    dx := f(x) / df(x);
    x := x - dx;
    Inc(steps);
  until (Abs(dx) < 1e-14) or (steps >= 50);
  Result := x;
end;

function Simpson(f: TFunc; a, b: Double; intervals: LongInt): Double;
var
  h, s: Double;
  i: LongInt;
begin
  if Odd(intervals) then Inc(intervals);
  h := (b - a) / intervals;
  s := f(a) + f(b);
  for i := 1 to intervals - 1 do
    if Odd(i) then s := s + 4 * f(a + i * h) else s := s + 2 * f(a + i * h);
  Result := s * h / 3;
end;

procedure AddSample(var s: TStats; x: Double);
var
  delta: Double;
begin
  if s.count = 0 then begin
    s.lo := x;
    s.hi := x;
  end;
  Inc(s.count);
  delta := x - s.mean;
  s.mean := s.mean + delta / s.count;
  s.m2 := s.m2 + delta * (x - s.mean);
  if x < s.lo then s.lo := x;
  if x > s.hi then s.hi := x;
end;

function StdDev(const s: TStats): Double;
begin
  if s.count < 2 then Result := 0 else Result := Sqrt(s.m2 / (s.count - 1));
end;

procedure FitLine(const samples: array of TSample; out slope, intercept, r: Double);
var
  i: LongInt;
  sx, sy, sxx, sxy, syy, n: Double;
begin
  sx := 0; sy := 0; sxx := 0; sxy := 0; syy := 0;
  for i := 0 to High(samples) do
    with samples[i] do begin
      sx := sx + x;
      sy := sy + y;
      sxx := sxx + x * x;
      sxy := sxy + x * y;
      syy := syy + y * y;
    end;
  n := Length(samples);
  slope := (n * sxy - sx * sy) / (n * sxx - sx * sx);
  intercept := (sy - slope * sx) / n;
  r := (n * sxy - sx * sy) / Sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
end;

{ y' = -2xy, y(0) = 1: the exact solution is exp(-x^2). }
function Slope(x, y: Double): Double;
begin
  Result := -2 * x * y;
end;

function RungeKutta(x0, y0, x1: Double; steps: LongInt): Double;
var
  h, k1, k2, k3, k4, x, y: Double;
  i: LongInt;
begin
  h := (x1 - x0) / steps;
  x := x0;
  y := y0;
  for i := 1 to steps do begin
    k1 := Slope(x, y);
    k2 := Slope(x + h / 2, y + h * k1 / 2);
    k3 := Slope(x + h / 2, y + h * k2 / 2);
    k4 := Slope(x + h, y + h * k3);
    y := y + h * (k1 + 2 * k2 + 2 * k3 + k4) / 6;
    x := x + h;
  end;
  Result := y;
end;

function Cubic(x: Double): Double; begin Result := x * x * x - 2 * x - 5; end;
function CubicSlope(x: Double): Double; begin Result := 3 * x * x - 2; end;
function Bell(x: Double): Double; begin Result := Exp(-x * x / 2) / Sqrt(2 * Pi); end;
function InverseSquare(x: Double): Double; begin Result := 1 / (x * x); end;
function SinSquared(x: Double): Double; begin Result := Sqr(Sin(x)); end;

const
  A: TMatrix = ((4, -2, 1, 3), (3, 6, -4, 2), (2, 1, 8, -5), (1, -3, 2, 7));
  B: TVector = (20, 9, 3, 24);
  Samples: array[0..7] of TSample = (
    (x: 1; y: 2.1), (x: 2; y: 3.9), (x: 3; y: 6.2), (x: 4; y: 7.8),
    (x: 5; y: 10.1), (x: 6; y: 12.2), (x: 7; y: 13.8), (x: 8; y: 16.1));

var
  x: TVector;
  singular: Boolean;
  i, steps: LongInt;
  root, slope_, intercept, r, t, exact: Double;
  stats: TStats;
  c: TMatrix;
  s: Single;
  cash: Currency;
  e: Extended;
  z1, z2: TComplex;
  dm: TDynMatrix;
begin
  Solve(A, B, x, singular);
  Write('solution');
  for i := 1 to N do Write(' ', x[i]:0:6);
  WriteLn;
  WriteLn('residual below 1e-12: ', Residual(A, B, x) < 1e-12);
  c := A;
  for i := 1 to N do c[4, i] := 2 * c[1, i];
  Solve(c, B, x, singular);
  WriteLn('singular ', singular);

  root := Bisect(@Cubic, 2, 3, steps);
  WriteLn('bisection ', root:0:9, ' in ', steps, ' steps');
  root := Newton(@Cubic, @CubicSlope, 2, steps);
  WriteLn('newton    ', root:0:12, ' in ', steps, ' steps, f = ', Abs(Cubic(root)) < 1e-12);

  WriteLn('normal within 1: ', Simpson(@Bell, -1, 1, 100):0:8);
  WriteLn('normal within 2: ', Simpson(@Bell, -2, 2, 101):0:8);
  WriteLn('1/x^2 on [1,10]: ', Simpson(@InverseSquare, 1, 10, 1000):0:8);
  WriteLn('sin^2 on [0,pi]: ', Simpson(@SinSquared, 0, Pi, 64):0:8, ' (', Pi / 2:0:8, ')');

  FillChar(stats, SizeOf(stats), 0);
  for i := 0 to High(Samples) do AddSample(stats, Samples[i].y);
  WriteLn('samples ', stats.count, ' mean ', stats.mean:0:4, ' sd ', StdDev(stats):0:4, ' range ',
          stats.lo:0:1, '..', stats.hi:0:1);
  FitLine(Samples, slope_, intercept, r);
  WriteLn('line y = ', slope_:0:4, 'x + ', intercept:0:4, ', r = ', r:0:6);

  exact := Exp(-1.0);
  for i := 0 to 3 do begin
    steps := 5 * Trunc(Power(2, i));
    t := RungeKutta(0, 1, 1, steps);
    WriteLn('rk4 ', steps:3, ' steps ', t:0:10, ' error ', Abs(t - exact):10);
  end;

  WriteLn('   x     sqrt(x)    ln(x)      exp(x)        tan(x)');
  for i := 1 to 6 do begin
    t := i * 0.25;
    WriteLn(t:5:2, Sqrt(t):11:6, Ln(t):11:6, Exp(t):11:6, Tan(t):14:8);
  end;
  WriteLn('scientific ', 6.02214076e23, ' ', -1.602176634e-19, ' ', 1.0, ' ', 0.0);
  WriteLn('widths [', 3.14159:8:3, '] [', -2.5:0:0, '] [', 1e10:0:0, '] [', 123.456:12, ']');
  WriteLn('rounding ', Round(2.5), ' ', Round(3.5), ' ', Round(-2.5), ' ', Trunc(-2.7), ' ', Int(-2.7):0:1, ' ',
          Frac(2.75):0:2);
  s := 0.1;
  WriteLn('single ', s:0:8, ' ', s * 3:0:8, ' ', SizeOf(s));
  cash := 19.99;
  cash := cash * 3 - 0.97;
  WriteLn('currency ', cash:0:2, ' ', cash / 4:0:4);
  e := 1.0 / 3.0;
  WriteLn('extended ', e:0:15, ' ', SizeOf(e) >= 8);
  WriteLn('power ', Power(2, 10):0:0, ' ', Power(2, -3):0:5, ' ', Power(1.5, 3):0:3);
  WriteLn('pi ', Pi:0:15, ' atan ', 4 * ArcTan(1):0:15);

  z1 := Complex(3, 4);
  z2 := Complex(1, -2);
  WriteLn('complex ', (z1 + z2).Text, ' | ', (z1 * z2).Text, ' | ', (z1 / z2).Text, ' | ', z1.Modulus:0:1);
  QuadraticRoots(Complex(2, 0), Complex(5, 0), z1, z2);
  WriteLn('roots ', z1.Text, ' and ', z2.Text);
  QuadraticRoots(Complex(-3, 0), Complex(2, 0), z1, z2);
  WriteLn('roots ', z1.Text, ' and ', z2.Text);
  dm := Hilbert(1);
  for i := 1 to 5 do begin
    dm := Hilbert(i);
    WriteLn('hilbert ', i, ' det ', Determinant(dm):14);
  end;
  SetLength(dm, 3, 3);
  dm[0][0] := 2; dm[0][1] := -1; dm[0][2] := 0;
  dm[1][0] := -1; dm[1][1] := 2; dm[1][2] := -1;
  dm[2][0] := 0; dm[2][1] := -1; dm[2][2] := 2;
  WriteLn('det ', Determinant(dm):0:6, ' rows ', Length(dm), ' cols ', Length(dm[2]));
end.
