/* Drives the i386 library's assembler routines from C, freestanding: the
   64-bit divisions, remainders and products (the checked ones reach
   kzr_runerror_at, which jumps back by kzr_longjmp) against C's own
   arithmetic on boundary values, the overlapping moves and the fills of
   every small length, set-jump and long-jump with 0, and the system-call
   entry, through which it prints "good" or what failed.

   The routines follow the default convention: three registers (regparm),
   then the stack pushed from the first parameter to the last and removed
   by the callee (stdcall), so a C declaration lists the stack parameters
   in the opposite order. */

typedef long long int64;
typedef unsigned long long uint64;
#define MAX64 0x7fffffffffffffffLL
#define MIN64 (-MAX64 - 1)
#define STACK __attribute__((stdcall))
#define REGS __attribute__((regparm(3)))

STACK int64 kzr_div_int64(int64 n, int64 d);
STACK int64 kzr_mod_int64(int64 n, int64 d);
STACK uint64 kzr_div_qword(uint64 n, uint64 d);
STACK uint64 kzr_mod_qword(uint64 n, uint64 d);
STACK int64 kzr_mul_int64(int64 b, int64 a);
STACK int64 kzr_mul_int64_checkoverflow(int64 b, int64 a);
STACK uint64 kzr_mul_qword_checkoverflow(uint64 b, uint64 a);
REGS __attribute__((returns_twice)) int kzr_setjmp(unsigned* buf);
REGS void kzr_longjmp(unsigned* buf, int value);
REGS STACK long kzr_syscall(long nr, long a1, long a2, long a6, long a5, long a4, long a3);
REGS void KZR_MOVE(const void* source, void* dest, int count);
REGS void KZR_FILLCHAR(void* dest, int count, int value);

/* What the routines refer to in the system unit. */
int KZR_ARGC, KZR_ARGV, KZR_ENVP, KZR_STACKTOP, KZR_EXITCODE, KZR_STARTUP_EXIT;
void kzr_signal_error(void) {}
static unsigned jump[6];
static volatile int error_code;
REGS void kzr_runerror_at(int code, unsigned address) {
  (void)address;
  error_code = code;
  kzr_longjmp(jump, 1);
}

static int failures;
static void say(const char* s) {
  int n = 0;
  while (s[n]) n++;
  kzr_syscall(4, 1, (long)s, 0, 0, 0, n);
}
static void fail(const char* what, int i, int j) {
  char line[40];
  int k = 0;
  while (*what) line[k++] = *what++;
  line[k++] = ' ';
  line[k++] = (char)('A' + i);
  line[k++] = (char)('A' + j);
  line[k++] = '\n';
  line[k] = 0;
  say(line);
  failures++;
}

static const int64 values[] = {0, 1, -1, 2, -2, 3, 7, -7, 10, 1000000007LL, 4294967295LL, 4294967296LL,
                               -4294967296LL, 4294967297LL, MAX64, MIN64, MAX64 - 1, MIN64 + 1,
                               0x123456789abcdefLL, -0x123456789abcdefLL, 3037000499LL, 3037000500LL,
                               -3037000500LL, (int64)0x8000000000000001ULL, 0x7ffffffffLL};

int PASCALMAIN(void) {
  const int n = sizeof values / sizeof values[0];
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++) {
      const int64 a = values[i], b = values[j];
      const uint64 ua = (uint64)a, ub = (uint64)b;
      /* Quotient and remainder: a = q * b + r, |r| < |b|, r with a's sign. */
      if (b != 0 && !(a == MIN64 && b == -1)) {
        const int64 q = kzr_div_int64(a, b), r = kzr_mod_int64(a, b);
        const uint64 mr = r < 0 ? 0 - (uint64)r : (uint64)r, mb = b < 0 ? 0 - (uint64)b : (uint64)b;
        if ((uint64)q * ub + (uint64)r != ua || mr >= mb || (r != 0 && (r < 0) != (a < 0))) fail("div/mod", i, j);
      }
      if (ub != 0) {
        const uint64 q = kzr_div_qword(ua, ub), r = kzr_mod_qword(ua, ub);
        uint64 product, whole;
        if (__builtin_mul_overflow(q, ub, &product) || __builtin_add_overflow(product, r, &whole) || whole != ua ||
            r >= ub)
          fail("udiv/umod", i, j);
      }
      if (kzr_mul_int64(a, b) != (int64)(ua * ub)) fail("mul", i, j);
      int64 p;
      int overflow = __builtin_mul_overflow(a, b, &p);
      volatile int64 result = 0;
      error_code = 0;
      if (!kzr_setjmp(jump)) result = kzr_mul_int64_checkoverflow(a, b);
      if (overflow != (error_code == 215) || (!overflow && result != p)) fail("checked mul", i, j);
      uint64 up;
      overflow = __builtin_mul_overflow(ua, ub, &up);
      volatile uint64 uresult = 0;
      error_code = 0;
      if (!kzr_setjmp(jump)) uresult = kzr_mul_qword_checkoverflow(ua, ub);
      if (overflow != (error_code == 215) || (!overflow && uresult != up)) fail("checked umul", i, j);
    }
  char buffer[64];
  for (int length = 0; length < 20; length++)
    for (int offset = -5; offset <= 5; offset++) {
      for (int k = 0; k < 64; k++) buffer[k] = (char)k;
      KZR_MOVE(buffer + 20, buffer + 20 + offset, length);
      for (int k = 0; k < 64; k++) {
        const int moved = k >= 20 + offset && k < 20 + offset + length;
        if (buffer[k] != (char)(moved ? k - offset : k)) {
          fail("move", length, offset + 5);
          break;
        }
      }
      for (int k = 0; k < 64; k++) buffer[k] = 0;
      KZR_FILLCHAR(buffer + 3, length, 0x1AB);
      for (int k = 0; k < 64; k++)
        if (buffer[k] != ((k >= 3 && k < 3 + length) ? (char)0xAB : 0)) {
          fail("fill", length, 0);
          break;
        }
    }
  KZR_MOVE(buffer, buffer + 1, -1);
  KZR_FILLCHAR(buffer, -1, 1);
  if (buffer[1] != 0 || buffer[0] != 0) fail("negative count", 0, 0);
  /* 0 now, 1 for a long jump with 0, the value of any other. */
  volatile int rounds = 0;
  const int answer = kzr_setjmp(jump);
  rounds++;
  if (answer == 0) kzr_longjmp(jump, 0);
  if (answer == 1) kzr_longjmp(jump, 7);
  if (answer != 7 || rounds != 3) fail("longjmp", answer, rounds);
  say(failures ? "bad\n" : "good\n");
  return 0;
}
