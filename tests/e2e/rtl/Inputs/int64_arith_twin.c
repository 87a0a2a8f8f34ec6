/* The C twin of int64_arith.pas: the same tables, the same lines, from
   the C compiler's own 64-bit arithmetic. */
#include <stdio.h>
#include <stdint.h>

/* Prints one line for each ordered pair of table entries, first signed, then unsigned, then a
   small grid of widening 32-bit products. The lines carry table indices, not operands, so
   reordering a table changes the output. */
static const int64_t signed_values[] = {
    0, 1, -1, 2, -2, 3, -7, 10, 2147483647LL, -2147483647LL - 1, 2147483648LL, 4294967295LL, 4294967296LL,
    -4294967296LL, 3037000499LL, -3037000500LL, 1000000007LL * 1000000009LL, 9223372036854775807LL,
    -9223372036854775807LL - 1, -9223372036854775807LL};
static const uint64_t unsigned_values[] = {
    0, 1, 2, 3, 10, 4294967295ULL, 4294967296ULL, 4294967297ULL, 18446744073709551615ULL,
    9223372036854775808ULL, 9223372036854775807ULL, 12345678901234567890ULL, 4294967296ULL * 65535ULL, 65536ULL};
#define COUNT(a) (int)(sizeof(a) / sizeof(a[0]))

int main(void) {
  for (int i = 0; i < COUNT(signed_values); ++i)
    for (int j = 0; j < COUNT(signed_values); ++j) {
      const int64_t a = signed_values[i], b = signed_values[j];
      int64_t product;
      /* The flag tells whether the exact product fits: 3037000499 squared does, -3037000500
         squared does not. */
      const int overflow = __builtin_mul_overflow(a, b, &product);
      /* Multiplying as unsigned wraps modulo 2^64, where a signed overflow would be undefined. */
      printf("i %d %d %lld %s", i, j, (long long)(int64_t)((uint64_t)a * (uint64_t)b), overflow ? "o" : "f");
      /* INT64_MIN / -1 would be 2^63, which int64_t cannot hold, so that pair, like a zero
         divisor, ends after the flag. */
      if (b != 0 && !(b == -1 && a == INT64_MIN)) printf(" %lld %lld", (long long)(a / b), (long long)(a % b));
      printf("\n");
    }
  for (int i = 0; i < COUNT(unsigned_values); ++i)
    for (int j = 0; j < COUNT(unsigned_values); ++j) {
      const uint64_t a = unsigned_values[i], b = unsigned_values[j];
      uint64_t product;
      const int overflow = __builtin_mul_overflow(a, b, &product);
      printf("u %d %d %llu %s", i, j, (unsigned long long)(a * b), overflow ? "o" : "f");
      if (b != 0) printf(" %llu %llu", (unsigned long long)(a / b), (unsigned long long)(a % b));
      printf("\n");
    }
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j) {
      /* The largest factor gives 3 * 715827882 = 2147483646, still within int32_t. */
      const int32_t a = i * 715827882, b = j * 715827882;
      const uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
      /* The cast applies to the first operand before the multiplication, so the product is formed
         in 64 bits. */
      printf("w %d %d %lld %llu\n", i, j, (long long)a * b, (unsigned long long)ua * ub);
    }
  return 0;
}
