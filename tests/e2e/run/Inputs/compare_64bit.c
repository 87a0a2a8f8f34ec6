/* The counterparts of compare_64bit.pas, compiled by the C compiler: the
   same comparisons of 64-bit integers, in the same bits. */

typedef long long int64;
typedef unsigned long long uint64;

/* Each comparison that holds sets its own bit, signed ones from 1 to 32 and unsigned ones from 64
   to 2048. For a = -1 and b = 0 the signed half gives 1 + 2 + 32 = 35 and the unsigned half 256 +
   512 + 2048 = 2816, together 2851. */
unsigned c_compare(int64 a, int64 b) {
  uint64 u = (uint64)a, v = (uint64)b;
  unsigned r = 0;
  if (a < b) r += 1u;
  if (a <= b) r += 2u;
  if (a > b) r += 4u;
  if (a >= b) r += 8u;
  if (a == b) r += 16u;
  if (a != b) r += 32u;
  if (u < v) r += 64u;
  if (u <= v) r += 128u;
  if (u > v) r += 256u;
  if (u >= v) r += 512u;
  if (u == v) r += 1024u;
  if (u != v) r += 2048u;
  return r;
}

/* Selected by position, so the order matters to callers. */
static const uint64 constants[] = {
  0x0ULL,
  0x1ULL,
  0xFFFFFFFFFFFFFFFFULL,
  0x100000000ULL,
  0x500000000ULL,
  0xFFFFFFFF00000000ULL,
  0x7FFFFFFF00000000ULL,
  0x8000000000000000ULL,
  0xFFFFFFFFULL,
  0x80000000ULL,
  0x7FFFFFFFFFFFFFFFULL,
  0x100000001ULL,
  0x8000000100000000ULL,
};

/* k is not checked and has to lie between 0 and 12. */
unsigned c_against_constant(int64 a, int k) {
  int64 s = (int64)constants[k];
  uint64 u = (uint64)a, q = constants[k];
  unsigned r = 0;
  if (a < s) r += 1u;
  if (a <= s) r += 2u;
  if (a > s) r += 4u;
  if (a >= s) r += 8u;
  if (a == s) r += 16u;
  if (a != s) r += 32u;
  /* The same relations with the constant on the left: s < a has to agree with a > s, so bits 64
     and 4 go together. */
  if (s < a) r += 64u;
  if (s <= a) r += 128u;
  if (s > a) r += 256u;
  if (s >= a) r += 512u;
  if (s == a) r += 1024u;
  if (s != a) r += 2048u;
  if (u < q) r += 4096u;
  if (u <= q) r += 8192u;
  if (u > q) r += 16384u;
  if (u >= q) r += 32768u;
  if (u == q) r += 65536u;
  if (u != q) r += 131072u;
  if (q < u) r += 262144u;
  if (q <= u) r += 524288u;
  if (q > u) r += 1048576u;
  if (q >= u) r += 2097152u;
  if (q == u) r += 4194304u;
  if (q != u) r += 8388608u;
  return r;
}
