/* Calls made by generated routines: eight integers and four doubles in
   registers, and a 24-byte record that comes back through the memory x8
   points at. */
#include "harness.h"

typedef struct {
  int64_t a, b, c;
} TTriple;

/* 4242 when every argument arrived, else the number of the first wrong one. */
int64_t c_mixed(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, int64_t a6, int64_t a7, int64_t a8,
                double d1, double d2, double d3, double d4) {
  const int64_t ints[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
  const double doubles[4] = {d1, d2, d3, d4};
  for (int i = 0; i < 8; ++i)
    if (ints[i] != 11 * (i + 1)) return i + 1;
  for (int i = 0; i < 4; ++i)
    if (doubles[i] != i + 1.5) return i + 9;
  return 4242;
}

TTriple c_triple(int64_t a, int64_t b, int64_t c) {
  TTriple t = {a, b, c};
  return t;
}

int64_t qx_call_mixed(void);
int64_t qx_call_triple(void);

int harness_main(void) {
  if (qx_call_mixed() != 4242) return 1;
  /* The routine returns a + 2b + 3c of the record the call gave it. */
  if (qx_call_triple() != 7 + 2 * 8 + 3 * 9) return 2;
  return 0;
}
