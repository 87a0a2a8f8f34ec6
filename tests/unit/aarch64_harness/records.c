/* A 24-byte result returned through x8, and records of 3, 5 and 7 bytes
   passed by value in integer registers. */
#include "harness.h"

typedef struct {
  int64_t a, b, c;
} triple;
typedef struct {
  uint8_t b[3];
} rec3;
typedef struct {
  uint8_t b[5];
} rec5;
typedef struct {
  uint8_t b[7];
} rec7;

triple qx_triple(int64_t a, int64_t b, int64_t c);
int64_t qx_bytes(rec3 a, rec5 b, rec7 c);

static int64_t c_bytes(rec3 a, rec5 b, rec7 c) {
  int64_t sum = 0;
  int weight = 1;
  for (int i = 0; i < 3; ++i) sum += a.b[i] * weight++;
  for (int i = 0; i < 5; ++i) sum += b.b[i] * weight++;
  for (int i = 0; i < 7; ++i) sum += c.b[i] * weight++;
  return sum;
}

int harness_main(void) {
  triple t = qx_triple(1, -2, 1L << 45);
  if (t.a != 1 || t.b != -2 || t.c != 1L << 45) return 1;
  rec3 a = {{250, 1, 2}};
  rec5 b = {{3, 4, 255, 6, 7}};
  rec7 c = {{8, 9, 10, 11, 12, 13, 254}};
  if (qx_bytes(a, b, c) != c_bytes(a, b, c)) return 2;
  return 0;
}
