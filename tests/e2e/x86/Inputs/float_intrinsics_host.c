/* The values the test program prints, computed on the host: singles and
   doubles directly in their precision for the vector-register builds
   ("sse"), through long double (the host's x87 extended type) and rounded
   once to the type for the x87 build ("x87"); extended values always in
   long double.  The lines match the program's, for compare_values.py. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* As singles, 1e300 overflows to infinity while 1e-310 and 5e-324 become 0. 4503599627370495.5 is
   2^52 - 0.5, the largest double with a fraction; its tie rounds to the even 4503599627370496. */
static const double values[] = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 2.7, -3.99, 1e-310, 5e-324, 1e-30,
                                4503599627370495.5, 1e18, -9.2e18, 1e300, -1e300, 123456.75};
/* 1e-300 and 1e300 square beyond the double range, within the extended. */
static const double extended_values[] = {0.0, -0.0, 0.5, -2.5, 3.5, 1e-300, 1e300, -7.25, 4.6e18, 1e19};
/* All are positive because main takes logl of each one; only sin and arctan are also run on the
   negated value. */
static const double function_values[] = {0.5, 1.0, 2.0, 10.0, 1e-5, 100.0, 0.75};
static int x87;

static int64_t host_trunc(long double v) {
  /* The test is negated so that a NaN, for which both comparisons are false, also returns
     INT64_MIN instead of reaching an undefined cast. */
  if (!(v > -9223372036854775808.0L && v < 9223372036854775808.0L)) return INT64_MIN;
  return (int64_t)v;
}
static int64_t host_round(long double v) {
  /* The upper bound itself is excluded: 2^63 - 0.5 is a tie that would round to the even 2^63, one
     past INT64_MAX. llrintl follows the current rounding mode, by default ties to even, so 2.5
     gives 2 and 1.5 gives 2. */
  if (!(v > -9223372036854775808.5L && v < 9223372036854775807.5L)) return INT64_MIN;
  return llrintl(v);
}

static void print_double(const char* name, double d) {
  /* Printing the bits keeps the sign of zero and the last digit visible: -0.0 gives
     -9223372036854775808, 0.0 gives 0. */
  int64_t bits;
  memcpy(&bits, &d, 8);
  printf("%s %lld\n", name, (long long)bits);
}
static void print_single(const char* name, float f) {
  uint32_t bits;
  memcpy(&bits, &f, 4);
  printf("%s %u\n", name, bits);
}
static void print_extended(const char* name, long double e) {
  /* Only the ten bytes that hold the value are copied, since the padding after them is
     indeterminate. 0.5 gives mantissa -9223372036854775808, its top bit being explicit, and
     exponent word 16382. */
  int64_t mantissa;
  uint16_t exponent;
  memcpy(&mantissa, &e, 8);
  memcpy(&exponent, (char*)&e + 8, 2);
  printf("%s %lld %u\n", name, (long long)mantissa, exponent);
}
static void print_integer(const char* name, int64_t v) { printf("%s %lld\n", name, (long long)v); }

int main(int argc, char** argv) {
  /* The arguments count by position: "fma" is seen only as the third, so some first and second
     argument must precede it. */
  x87 = argc > 1 && strcmp(argv[1], "x87") == 0;
  const int with_int = argc > 2 && strcmp(argv[2], "int") == 0;
  const int with_fma = argc > 3 && strcmp(argv[3], "fma") == 0;
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
    /* volatile keeps the compiler from folding the operations below into constants. */
    volatile double d = values[i];
    volatile float s = (float)values[i];
    printf("value %zu\n", i);
    print_double("d.sqrt", x87 ? (double)sqrtl(d) : sqrt(d));
    print_double("d.sqr", x87 ? (double)((long double)d * d) : d * d);
    print_double("d.abs", fabs(d));
    print_integer("d.trunc", host_trunc(d));
    print_integer("d.round", host_round(d));
    if (with_int) {
      print_double("d.int", trunc(d));
      /* For -0.0 this subtracts equal zeros and gives +0.0, so the sign is lost here but kept in
         d.int. */
      print_double("d.frac", d - trunc(d));
    }
    print_single("s.sqrt", x87 ? (float)sqrtl(s) : sqrtf(s));
    print_single("s.sqr", x87 ? (float)((long double)s * s) : s * s);
    print_single("s.abs", fabsf(s));
    print_integer("s.trunc", host_trunc(s));
    print_integer("s.round", host_round(s));
  }
  for (size_t i = 0; i < sizeof extended_values / sizeof extended_values[0]; ++i) {
    volatile long double e = extended_values[i];
    printf("extended %zu\n", i);
    print_extended("e.sqrt", sqrtl(e));
    print_extended("e.sqr", e * e);
    print_extended("e.abs", fabsl(e));
    print_integer("e.trunc", host_trunc(e));
    print_integer("e.round", host_round(e));
  }
  print_extended("~pi", 3.14159265358979323846264338327950288L);
  for (size_t i = 0; i < sizeof function_values / sizeof function_values[0]; ++i) {
    volatile long double e = function_values[i];
    printf("function %zu\n", i);
    print_extended("~sin", sinl(e));
    print_extended("~cos", cosl(e));
    print_extended("~ln", logl(e));
    print_extended("~arctan", atanl(e));
    print_extended("~sin.neg", sinl(-e));
    print_extended("~arctan.neg", atanl(-e));
  }
  if (with_fma) {
    /* a * b is 1 - 2^-60: a separate product rounds it to 1. */
    volatile double a = 1.0 + 0x1p-30, b = 1.0 - 0x1p-30, c = -1.0;
    volatile float sa = 1.0f + 0x1p-12f, sb = 1.0f - 0x1p-12f, sc = -1.0f;
    /* One rounding gives -2^-60 here, where a separate product and sum would give 0. */
    print_double("fma", fma(a, b, c));
    print_double("fma.nn", fma(-a, -b, c));
    print_double("fma.nc", fma(a, -b, -c));
    print_double("fma.n", fma(-a, b, c));
    print_double("fma.c", fma(a, b, -c));
    /* Multiplying by 1.0 or adding 0.0 leaves these nonzero operands unchanged, so this line and
       the next three print the same bits as "fma". */
    print_double("fma.reg", fma(a * 1.0, b, c));
    print_double("fma.regb", fma(a, b + 0.0, c));
    print_double("fma.regs", fma(a + 0.0, b + 0.0, c + 0.0));
    print_double("fma.memc", fma(a + 0.0, b + 0.0, c));
    print_single("fmas", fmaf(sa, sb, sc));
    print_single("fmas.nn", fmaf(-sa, -sb, sc));
    print_single("fmas.nc", fmaf(sa, -sb, -sc));
  }
  return 0;
}
