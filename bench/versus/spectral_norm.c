/* Spectral norm of the infinite matrix a(i, j) = 1 / ((i + j)(i + j + 1) / 2
   + i + 1), cut to 400 x 400, by ten rounds of the power method. */
#include <math.h>
#include <stdio.h>

enum { n = 400 };

static double u[n], v[n], w[n];

static double a(int i, int j) { return 1.0 / ((i + j) * (i + j + 1) / 2 + i + 1); }

static void multiply_av(const double* x, double* y) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum = sum + a(i, j) * x[j];
    y[i] = sum;
  }
}

static void multiply_atv(const double* x, double* y) {
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum = sum + a(j, i) * x[j];
    y[i] = sum;
  }
}

static void multiply_atav(const double* x, double* y) {
  multiply_av(x, w);
  multiply_atv(w, y);
}

int main(void) {
  for (int i = 0; i < n; ++i) u[i] = 1.0;
  for (int i = 1; i <= 10; ++i) {
    multiply_atav(u, v);
    multiply_atav(v, u);
  }
  double vbv = 0.0, vv = 0.0;
  for (int i = 0; i < n; ++i) {
    vbv = vbv + u[i] * v[i];
    vv = vv + v[i] * v[i];
  }
  printf("%.9f\n", sqrt(vbv / vv));
  return 0;
}
