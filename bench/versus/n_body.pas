{ N-body: the Sun and the four giant planets moved by 100,000 steps of
  0.01 days; the energy of the system before and after. }
program n_body;

const
  pi = 3.141592653589793;
  solar_mass = 4 * pi * pi;
  days_per_year = 365.24;
  bodies = 5;

type
  TBody = record
    x, y, z, vx, vy, vz, mass: Double;
  end;

var
  b: array[0..bodies - 1] of TBody;
  i: LongInt;

procedure setup;
begin
  b[0].x := 0; b[0].y := 0; b[0].z := 0; b[0].vx := 0; b[0].vy := 0; b[0].vz := 0;
  b[0].mass := solar_mass;
  b[1].x := 4.84143144246472090e+00; b[1].y := -1.16032004402742839e+00; b[1].z := -1.03622044471123109e-01;
  b[1].vx := 1.66007664274403694e-03 * days_per_year; b[1].vy := 7.69901118419740425e-03 * days_per_year;
  b[1].vz := -6.90460016972063023e-05 * days_per_year; b[1].mass := 9.54791938424326609e-04 * solar_mass;
  b[2].x := 8.34336671824457987e+00; b[2].y := 4.12479856412430479e+00; b[2].z := -4.03523417114321381e-01;
  b[2].vx := -2.76742510726862411e-03 * days_per_year; b[2].vy := 4.99852801234917238e-03 * days_per_year;
  b[2].vz := 2.30417297573763929e-05 * days_per_year; b[2].mass := 2.85885980666130812e-04 * solar_mass;
  b[3].x := 1.28943695621391310e+01; b[3].y := -1.51111514016986312e+01; b[3].z := -2.23307578892655734e-01;
  b[3].vx := 2.96460137564761618e-03 * days_per_year; b[3].vy := 2.37847173959480950e-03 * days_per_year;
  b[3].vz := -2.96589568540237556e-05 * days_per_year; b[3].mass := 4.36624404335156298e-05 * solar_mass;
  b[4].x := 1.53796971148509165e+01; b[4].y := -2.59193146099879641e+01; b[4].z := 1.79258772950371181e-01;
  b[4].vx := 2.68067772490389322e-03 * days_per_year; b[4].vy := 1.62824170038242295e-03 * days_per_year;
  b[4].vz := -9.51592254519715870e-05 * days_per_year; b[4].mass := 5.15138902046611451e-05 * solar_mass;
end;

procedure offset_momentum;
var
  i: LongInt;
  px, py, pz: Double;
begin
  px := 0.0;
  py := 0.0;
  pz := 0.0;
  for i := 0 to bodies - 1 do begin
    px := px + b[i].vx * b[i].mass;
    py := py + b[i].vy * b[i].mass;
    pz := pz + b[i].vz * b[i].mass;
  end;
  b[0].vx := -px / solar_mass;
  b[0].vy := -py / solar_mass;
  b[0].vz := -pz / solar_mass;
end;

function energy: Double;
var
  i, j: LongInt;
  e, dx, dy, dz: Double;
begin
  e := 0.0;
  for i := 0 to bodies - 1 do begin
    e := e + 0.5 * b[i].mass * (b[i].vx * b[i].vx + b[i].vy * b[i].vy + b[i].vz * b[i].vz);
    for j := i + 1 to bodies - 1 do begin
      dx := b[i].x - b[j].x;
      dy := b[i].y - b[j].y;
      dz := b[i].z - b[j].z;
      e := e - b[i].mass * b[j].mass / sqrt(dx * dx + dy * dy + dz * dz);
    end;
  end;
  energy := e;
end;

procedure advance(dt: Double);
var
  i, j: LongInt;
  dx, dy, dz, distance, mag: Double;
begin
  for i := 0 to bodies - 1 do
    for j := i + 1 to bodies - 1 do begin
      dx := b[i].x - b[j].x;
      dy := b[i].y - b[j].y;
      dz := b[i].z - b[j].z;
      distance := sqrt(dx * dx + dy * dy + dz * dz);
      mag := dt / (distance * distance * distance);
      b[i].vx := b[i].vx - dx * b[j].mass * mag;
      b[i].vy := b[i].vy - dy * b[j].mass * mag;
      b[i].vz := b[i].vz - dz * b[j].mass * mag;
      b[j].vx := b[j].vx + dx * b[i].mass * mag;
      b[j].vy := b[j].vy + dy * b[i].mass * mag;
      b[j].vz := b[j].vz + dz * b[i].mass * mag;
    end;
  for i := 0 to bodies - 1 do begin
    b[i].x := b[i].x + dt * b[i].vx;
    b[i].y := b[i].y + dt * b[i].vy;
    b[i].z := b[i].z + dt * b[i].vz;
  end;
end;

begin
  setup;
  offset_momentum;
  writeln(energy:0:9);
  for i := 1 to 100000 do advance(0.01);
  writeln(energy:0:9);
end.
