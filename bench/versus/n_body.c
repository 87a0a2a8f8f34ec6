/* N-body: the Sun and the four giant planets moved by 100,000 steps of 0.01
   days; the energy of the system before and after. */
#include <math.h>
#include <stdio.h>

/* The numerical value of pi sets the mass unit below: with distances in astronomical units and
   time in years, the Sun's mass times the gravitational constant is 4 * PI * PI. The constant is
   thus already inside each mass, so energy() and advance() multiply by masses alone. */
#define PI 3.141592653589793
#define SOLAR_MASS (4 * PI * PI)
#define DAYS_PER_YEAR 365.24
enum { bodies = 5 };

struct body {
  double x, y, z, vx, vy, vz, mass;
};

/* Body 0 must stay the Sun at rest with mass SOLAR_MASS, because offset_momentum() relies on both.
   DAYS_PER_YEAR turns velocities per day into velocities per year. */
static struct body b[bodies] = {
    {0, 0, 0, 0, 0, 0, SOLAR_MASS},
    {4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01,
     1.66007664274403694e-03 * DAYS_PER_YEAR, 7.69901118419740425e-03 * DAYS_PER_YEAR,
     -6.90460016972063023e-05 * DAYS_PER_YEAR, 9.54791938424326609e-04 * SOLAR_MASS},
    {8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01,
     -2.76742510726862411e-03 * DAYS_PER_YEAR, 4.99852801234917238e-03 * DAYS_PER_YEAR,
     2.30417297573763929e-05 * DAYS_PER_YEAR, 2.85885980666130812e-04 * SOLAR_MASS},
    {1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01,
     2.96460137564761618e-03 * DAYS_PER_YEAR, 2.37847173959480950e-03 * DAYS_PER_YEAR,
     -2.96589568540237556e-05 * DAYS_PER_YEAR, 4.36624404335156298e-05 * SOLAR_MASS},
    {1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01,
     2.68067772490389322e-03 * DAYS_PER_YEAR, 1.62824170038242295e-03 * DAYS_PER_YEAR,
     -9.51592254519715870e-05 * DAYS_PER_YEAR, 5.15138902046611451e-05 * SOLAR_MASS}};

/* Gives body 0 the velocity that cancels the momentum of the others, so the system as a whole does
   not drift. It has to run before the first energy(). */
static void offset_momentum(void) {
  double px = 0.0, py = 0.0, pz = 0.0;
  for (int i = 0; i < bodies; ++i) {
    px = px + b[i].vx * b[i].mass;
    py = py + b[i].vy * b[i].mass;
    pz = pz + b[i].vz * b[i].mass;
  }
  b[0].vx = -px / SOLAR_MASS;
  b[0].vy = -py / SOLAR_MASS;
  b[0].vz = -pz / SOLAR_MASS;
}

static double energy(void) {
  double e = 0.0;
  for (int i = 0; i < bodies; ++i) {
    e = e + 0.5 * b[i].mass * (b[i].vx * b[i].vx + b[i].vy * b[i].vy + b[i].vz * b[i].vz);
    /* Starting at i + 1 takes each pair once: 10 pairs for 5 bodies. */
    for (int j = i + 1; j < bodies; ++j) {
      double dx = b[i].x - b[j].x, dy = b[i].y - b[j].y, dz = b[i].z - b[j].z;
      e = e - b[i].mass * b[j].mass / sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  return e;
}

static void advance(double dt) {
  for (int i = 0; i < bodies; ++i)
    for (int j = i + 1; j < bodies; ++j) {
      double dx = b[i].x - b[j].x, dy = b[i].y - b[j].y, dz = b[i].z - b[j].z;
      double distance = sqrt(dx * dx + dy * dy + dz * dz);
      /* One of the three factors of distance turns dx, dy, dz into a unit direction; the other two
         give the inverse square law. */
      double mag = dt / (distance * distance * distance);
      b[i].vx = b[i].vx - dx * b[j].mass * mag;
      b[i].vy = b[i].vy - dy * b[j].mass * mag;
      b[i].vz = b[i].vz - dz * b[j].mass * mag;
      /* The same mag with the opposite sign keeps the total momentum unchanged, apart from
         rounding. */
      b[j].vx = b[j].vx + dx * b[i].mass * mag;
      b[j].vy = b[j].vy + dy * b[i].mass * mag;
      b[j].vz = b[j].vz + dz * b[i].mass * mag;
    }
  /* Positions move only after all pairs have updated the velocities; moving them earlier would let
     later pairs see a mix of old and new positions. */
  for (int i = 0; i < bodies; ++i) {
    b[i].x = b[i].x + dt * b[i].vx;
    b[i].y = b[i].y + dt * b[i].vy;
    b[i].z = b[i].z + dt * b[i].vz;
  }
}

int main(void) {
  offset_momentum();
  printf("%.9f\n", energy());
  for (int i = 1; i <= 100000; ++i) advance(0.01);
  printf("%.9f\n", energy());
  return 0;
}
