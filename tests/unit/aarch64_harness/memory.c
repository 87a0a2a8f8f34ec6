/* Accesses at addresses the value's size does not divide, and a 16-byte
   record that travels in a register pair both ways. */
#include "harness.h"

typedef struct {
  int64_t low, high;
} pair16;

int64_t qx_unaligned_load(const uint8_t* p);
void qx_unaligned_store(uint8_t* p, int64_t value);
pair16 qx_swap_pair(pair16 value);

static int64_t c_read64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return (int64_t)v;
}

int harness_main(void) {
  uint8_t bytes[24];
  for (int i = 0; i < 24; ++i) bytes[i] = (uint8_t)(17 * i + 3);
  for (int offset = 1; offset < 8; ++offset)
    if (qx_unaligned_load(bytes + offset) != c_read64(bytes + offset)) return offset;
  qx_unaligned_store(bytes + 5, 0x0102030405060708L);
  if (c_read64(bytes + 5) != 0x0102030405060708L) return 10;
  if (bytes[4] != (uint8_t)(17 * 4 + 3) || bytes[13] != (uint8_t)(17 * 13 + 3)) return 11;
  pair16 p = {1L << 40, -7};
  pair16 q = qx_swap_pair(p);
  if (q.low != -7 || q.high != 1L << 40) return 12;
  return 0;
}
