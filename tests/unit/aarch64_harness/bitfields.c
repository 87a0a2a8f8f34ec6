/* Bit fields read from and written into a register and memory, against
   the same fields computed with shifts and masks. */
#include "harness.h"

/* Every sample goes through the same five checks, and the counter runs on from one sample to the
   next. The exit code therefore gives both: 7 is the second check of the second sample. */
int64_t qx_field_u(uint64_t c);
int64_t qx_field_s(uint64_t c);
uint64_t qx_set_field(uint64_t c, int64_t v);
int64_t qx_mem_field(const uint32_t* p);
void qx_set_mem_field(uint32_t* p, int64_t v);

static const uint64_t samples[] = {0, ~0UL, 0x0123456789abcdefUL, 0xfedcba9876543210UL, 0x00000f8000000000UL,
                                   0x0000100000000000UL, 0x8000000000000001UL};

int harness_main(void) {
  int check = 1;
  for (unsigned i = 0; i < sizeof samples / sizeof samples[0]; ++i) {
    const uint64_t c = samples[i];
    if (qx_field_u(c) != (int64_t)((c >> 13) & 0x7f)) return check;
    ++check;
    int64_t s = (int64_t)((c >> 40) & 0x1f);
    /* Bit 4 is the sign of the 5-bit field: 0x1f becomes 31 - 32 = -1. */
    if (s & 0x10) s -= 0x20;
    if (qx_field_s(c) != s) return check;
    ++check;
    /* The product mostly has bits set above bit 11, so an insert that does not cut it to 12 bits
       spoils its neighbours. */
    const int64_t v = (int64_t)(c * 2654435761UL);
    const uint64_t mask = 0xfffUL << 20;
    if (qx_set_field(c, v) != ((c & ~mask) | (((uint64_t)v << 20) & mask))) return check;
    ++check;
    uint32_t word[2] = {(uint32_t)c, (uint32_t)(c >> 32)};
    if (qx_mem_field(word) != (int64_t)((word[0] >> 11) & 0x7ff)) return check;
    ++check;
    const uint32_t before0 = word[0], before1 = word[1];
    const uint32_t wmask = 0x7ffU << 11;
    qx_set_mem_field(word, v);
    /* The second word must stay as it was, which catches a store past the first. */
    if (word[0] != ((before0 & ~wmask) | (((uint32_t)v << 11) & wmask)) || word[1] != before1) return check;
    ++check;
  }
  return 0;
}
