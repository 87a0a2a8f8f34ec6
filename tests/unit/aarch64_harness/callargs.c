/* Arguments that compiled routines pass to C: nine integers and four
   doubles, so that the ninth integer goes on the stack, and records of 3,
   16 and 24 bytes by value. */
#include "harness.h"

typedef struct {
  uint8_t b[3];
} rec3;
typedef struct {
  int64_t a, b;
} rec16;
typedef struct {
  int64_t a, b, c;
} rec24;

int64_t qx_thirteen(void);
int64_t qx_records(void);

static int64_t mix(int64_t h, int64_t v) { return h * 31 + v; }

int64_t c_thirteen(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, int64_t a6, int64_t a7, int64_t a8,
                   int64_t a9, double d1, double d2, double d3, double d4) {
  int64_t h = 0;
  h = mix(h, a1);
  h = mix(h, a2);
  h = mix(h, a3);
  h = mix(h, a4);
  h = mix(h, a5);
  h = mix(h, a6);
  h = mix(h, a7);
  h = mix(h, a8);
  h = mix(h, a9);
  h = mix(h, (int64_t)(d1 * 16));
  h = mix(h, (int64_t)(d2 * 16));
  h = mix(h, (int64_t)(d3 * 16));
  h = mix(h, (int64_t)(d4 * 16));
  return h;
}

int64_t c_records(rec3 x, rec16 y, rec24 z) {
  int64_t h = 0;
  for (int i = 0; i < 3; ++i) h = mix(h, x.b[i]);
  h = mix(h, y.a);
  h = mix(h, y.b);
  h = mix(h, z.a);
  h = mix(h, z.b);
  h = mix(h, z.c);
  return h;
}

int harness_main(void) {
  if (qx_thirteen() != c_thirteen(-1, 2, -3, 4, -5, 6, -7, 8, 0x123456789, 0.5, -1.25, 2.75, 1000.0)) return 1;
  rec3 x = {{7, 250, 9}};
  rec16 y = {0x1111, -2};
  rec24 z = {3, 0x123456789, -5};
  if (qx_records() != c_records(x, y, z)) return 2;
  return 0;
}
