/* Routines that return constants of every width. */
#include "harness.h"

/* Each routine's result is compared with the same constant written in C, and the exit code is the
   number of the first mismatch. Narrow results are compared as values of their own type. */
int64_t qx_const_int64(void);
int64_t qx_const_minus2(void);
int64_t qx_const_wide(void);
int64_t qx_const_pattern(void);
int32_t qx_const_longint(void);
uint32_t qx_const_cardinal(void);
uint16_t qx_const_word(void);
uint8_t qx_const_byte(void);

int harness_main(void) {
  if (qx_const_int64() != 0x123456789ABCDEF0L) return 1;
  if (qx_const_minus2() != -2) return 2;
  if (qx_const_wide() != 0xFFFF0000FFFFL) return 3;
  if (qx_const_pattern() != 0x5555555555555555L) return 4;
  if (qx_const_longint() != -5) return 5;
  if (qx_const_cardinal() != 0xFFFFFFFEu) return 6;
  if (qx_const_word() != 0xBEEF) return 7;
  if (qx_const_byte() != 200) return 8;
  return 0;
}
