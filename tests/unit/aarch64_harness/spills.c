/* Routines whose live values outnumber the registers, in a frame large
   enough that the spill slots lie beyond the reach of a scaled offset. */
#include "harness.h"

int64_t qx_spill_integers(int64_t x);
double qx_spill_doubles(double x);

static int64_t c_spill_integers(int64_t x) {
  int64_t sum = 0;
  for (int i = 0; i < 29; ++i) sum += x + 3 * i;
  return sum;
}

int harness_main(void) {
  if (qx_spill_integers(5) != c_spill_integers(5)) return 1;
  if (qx_spill_integers(-1000) != c_spill_integers(-1000)) return 2;
  /* v1 = x, v(i) = v(i-1) + x: the sum of 33 of them is 561 x. */
  if (qx_spill_doubles(1.5) != 561 * 1.5) return 3;
  return 0;
}
