/* A range check that passes values inside the range and stops the program
   through kzr_rangeerror for one outside. */
#include "harness.h"

int32_t qx_checked_longint(int64_t x);

int harness_main(void) {
  if (qx_checked_longint(5) != 5) return 1;
  if (qx_checked_longint(-2147483648L) != -2147483647 - 1) return 2;
  qx_checked_longint(1L << 40);
  /* Only a missing check gets here. */
  return 3;
}
