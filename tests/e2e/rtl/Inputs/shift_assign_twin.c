/* The C twin of shift_assign_helpers.pas: each 64-bit value shifted and
   rotated by each count taken modulo 64. */
#include <stdio.h>
#include <stdint.h>

/* Prints, for every value and count, both logical shifts, the arithmetic right shift and both
   rotations. */
static const uint64_t values[] = {0, 1, 0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL, 0x0123456789ABCDEFULL,
                                  0xFEDCBA9876543210ULL, 0x80000000ULL, 0x7FFFFFFFFFFFFFFFULL};
static const int counts[] = {0, 1, 7, 31, 32, 33, 63, 64, 65, -1};

/* Without the zero case, v >> 64 would be undefined. */
static uint64_t rol(uint64_t v, int c) { return c == 0 ? v : (v << c) | (v >> (64 - c)); }

int main(void) {
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; ++i)
    for (unsigned j = 0; j < sizeof counts / sizeof counts[0]; ++j) {
      const uint64_t v = values[i];
      /* The mask turns 64 into 0, 65 into 1 and -1 into 63. */
      const int c = counts[j] & 63;
      /* Rotating right is rotating left by 64 - c, masked because c = 0 gives 64. */
      printf("%u %u %llu %llu %lld %llu %llu\n", i, j, (unsigned long long)(v << c), (unsigned long long)(v >> c),
             (long long)((int64_t)v >> c), (unsigned long long)rol(v, c), (unsigned long long)rol(v, (64 - c) & 63));
    }
  return 0;
}
