/* Parameters in registers and on the stack, doubles in d0-d3, and small
   ordinals whose upper register bits the caller leaves dirty. */
#include "harness.h"

int64_t qx_nine(int64_t a0, int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, int64_t a6,
                int64_t a7, int64_t a8);
double qx_doubles(double a, double b, double c, double d);
int64_t qx_widen(uint8_t b, uint32_t c, uint16_t w, int8_t s);
uint8_t qx_low_byte(uint8_t b);
uint32_t qx_low_cardinal(uint32_t c);

static int64_t c_nine(int64_t a0, int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, int64_t a6,
                      int64_t a7, int64_t a8) {
  return a0 + 2 * a1 + 3 * a2 + 4 * a3 + 5 * a4 + 6 * a5 + 7 * a6 + 8 * a7 + 9 * a8;
}

/* The same routines seen with 64-bit parameters, so that the upper bits
   can be set. */
typedef int64_t (*widen_raw)(uint64_t, uint64_t, uint64_t, uint64_t);
typedef uint64_t (*one_raw)(uint64_t);

int harness_main(void) {
  if (qx_nine(1, 2, 3, 4, 5, 6, 7, 8, 9) != c_nine(1, 2, 3, 4, 5, 6, 7, 8, 9)) return 1;
  if (qx_nine(-1, 1L << 40, -3, 0, 7, -100, 1, 2, -(1L << 50)) !=
      c_nine(-1, 1L << 40, -3, 0, 7, -100, 1, 2, -(1L << 50)))
    return 2;
  if (qx_doubles(1.5, 2.25, 10.0, 0.5) != (1.5 + 2.25) * (10.0 - 0.5)) return 3;
  if (qx_doubles(-3.0, 1.0, 0.25, 4.0) != (-3.0 + 1.0) * (0.25 - 4.0)) return 4;
  if (qx_widen(200, 0xFFFFFFF0u, 0xBEEF, -3) != 200L + 0xFFFFFFF0L + 0xBEEF - 3) return 5;
  widen_raw dirty = (widen_raw)(void*)qx_widen;
  if (dirty(0xABCDEF00000000C8UL, 0x12345678FFFFFFF0UL, 0xFFFFFFFFFFFFBEEFUL, 0x00000000000000FDUL) !=
      200L + 0xFFFFFFF0L + 0xBEEF - 3)
    return 6;
  if (qx_low_byte(77) != 78) return 7;
  if ((uint8_t)((one_raw)(void*)qx_low_byte)(0x55555555555555FFUL) != 0) return 8;
  if (qx_low_cardinal(0xFFFFFFFFu) != 0) return 9;
  if ((uint32_t)((one_raw)(void*)qx_low_cardinal)(0x7777777712345678UL) != 0x12345679u) return 10;
  return 0;
}
