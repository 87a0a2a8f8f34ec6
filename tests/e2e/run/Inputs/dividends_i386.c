/* The C side of division_by_constants.pas, built with gcc -m32: hands out
   the dividends (the boundaries of both 32-bit ranges and of the divisors'
   multiples, then pseudo-random values of every magnitude) and checks each
   quotient and remainder the program computed against the ones C
   computes with the same divisor.  A mismatch is printed; the summary
   gives the number of checks and of mismatches.  Freestanding, like the
   run tests' helper object, with the calling convention of helper.inc
   (regparm, stdcall). */

typedef unsigned uint32;
typedef long long int64;

#define REGISTER_CONVENTION(n) __attribute__((regparm(n), stdcall))

static long dividends_syscall3(long number, long a, long b, long c) {
  long result;
  __asm__ volatile("xchgl %%ebx, %%edi\n\tint $0x80\n\txchgl %%ebx, %%edi"
                   : "=a"(result)
                   : "a"(number), "D"(a), "c"(b), "d"(c)
                   : "memory");
  return result;
}

static void dividends_write(const char* text, long length) { dividends_syscall3(4, 1, (long)text, length); }

static void dividends_text(const char* text) {
  long length = 0;
  while (text[length] != 0) ++length;
  dividends_write(text, length);
}

/* Decimal without a division, so that the check does not lean on what it
   checks: digits by repeated subtraction of powers of ten. */
static void dividends_number(int64 v) {
  static const int64 powers[] = {1000000000000LL, 100000000000LL, 10000000000LL, 1000000000LL, 100000000LL,
                                 10000000LL,      1000000LL,      100000LL,      10000LL,      1000LL,
                                 100LL,           10LL,           1LL};
  char buffer[24];
  int length = 0;
  if (v < 0) {
    buffer[length++] = '-';
    v = -v;
  }
  int started = 0;
  for (unsigned i = 0; i < sizeof powers / sizeof powers[0]; ++i) {
    char digit = '0';
    while (v >= powers[i]) {
      v -= powers[i];
      ++digit;
    }
    if (digit != '0' || started || powers[i] == 1) {
      buffer[length++] = digit;
      started = 1;
    }
  }
  dividends_write(buffer, length);
}

static const uint32 boundaries[] = {
    0u,          1u,          2u,          3u,          6u,          7u,          8u,          9u,
    10u,         11u,         99u,         100u,        101u,        640u,        641u,        642u,
    999u,        1000u,       1001u,       65534u,      65535u,      65536u,      65537u,      65538u,
    1000000006u, 1000000007u, 1000000008u, 0x3FFFFFFFu, 0x40000000u, 0x40000001u, 0x55555555u, 0x55555556u,
    0x7FFFFFFEu, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0x80000002u, 0x80000006u, 0x80000007u, 0x80000008u,
    0xAAAAAAAAu, 0xAAAAAAABu, 0xAAAAAAACu, 0xBFFFFFFFu, 0xC0000000u, 0xC0000001u, 0xFFFFFFF9u, 0xFFFFFFFAu,
    0xFFFFFFFCu, 0xFFFFFFFDu, 0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFF0000u, 0x92492492u, 0x92492493u,
    0x24924924u, 0x24924925u, 0xCCCCCCCCu, 0xCCCCCCCDu, 0x33333333u, 0x33333334u, 4294967291u, 2147483629u};
enum { boundary_count = sizeof boundaries / sizeof boundaries[0], random_count = 20000 };

static int round_number = -1;
static uint32 current;
static uint32 random_state = 2463534242u;
static int64 checks;
static int64 mismatches;

static uint32 dividends_random(void) {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 17;
  random_state ^= random_state << 5;
  return random_state;
}

/* The next dividend; false after the last. */
REGISTER_CONVENTION(0) _Bool next_dividend(void) {
  ++round_number;
  if (round_number < boundary_count) {
    current = boundaries[round_number];
  } else if (round_number < boundary_count + random_count) {
    /* Every magnitude: the value shifted right by 0 to 31 bits, now and
       then negated. */
    const uint32 v = dividends_random();
    const uint32 shift = dividends_random() & 31;
    current = (round_number & 1) ? v >> shift : 0u - (v >> shift);
  } else {
    return 0;
  }
  return 1;
}

REGISTER_CONVENTION(0) int signed_dividend(void) { return (int)current; }
REGISTER_CONVENTION(0) uint32 unsigned_dividend(void) { return current; }

static void dividends_mismatch(const char* kind, int64 x, int64 d, int64 q, int64 r, int64 want_q, int64 want_r) {
  ++mismatches;
  if (mismatches > 20) return;
  dividends_text("mismatch ");
  dividends_text(kind);
  dividends_text(": ");
  dividends_number(x);
  dividends_text(" by ");
  dividends_number(d);
  dividends_text(" gave ");
  dividends_number(q);
  dividends_text(" rest ");
  dividends_number(r);
  dividends_text(", C gives ");
  dividends_number(want_q);
  dividends_text(" rest ");
  dividends_number(want_r);
  dividends_text("\n");
}

/* The lowest value divided by -1 is not a quotient of 32 bits: C leaves it
   undefined, the program's negation wraps to the lowest value again. */
REGISTER_CONVENTION(3) void check_signed(int d, int q, int r) {
  const int x = (int)current;
  ++checks;
  int want_q;
  int want_r;
  if (d == -1) {
    want_q = (int)(0u - (uint32)x);
    want_r = 0;
  } else {
    want_q = x / d;
    want_r = x % d;
  }
  if (q != want_q || r != want_r) dividends_mismatch("signed", x, d, q, r, want_q, want_r);
}

REGISTER_CONVENTION(3) void check_unsigned(uint32 d, uint32 q, uint32 r) {
  const uint32 x = current;
  ++checks;
  const uint32 want_q = x / d;
  const uint32 want_r = x % d;
  if (q != want_q || r != want_r) dividends_mismatch("unsigned", x, d, q, r, want_q, want_r);
}

REGISTER_CONVENTION(0) void report(void) {
  dividends_number(checks);
  dividends_text(" checks, ");
  dividends_number(mismatches);
  dividends_text(" mismatches\n");
}
