/* The C side of bit_intrinsics.pas, built with gcc -m32: hands out 64-bit
   operands (the boundaries of the 8-, 32- and 64-bit ranges, then
   pseudo-random values of every magnitude) and checks each population
   count, absolute value and arithmetic shift right the program computed
   against C's.  A mismatch is printed; the summary gives the number of
   checks and of mismatches.  Freestanding, with the calling convention of
   helper.inc (regparm, stdcall). */

typedef unsigned uint32;
typedef long long int64;
typedef unsigned long long uint64;

#define REGISTER_CONVENTION(n) __attribute__((regparm(n), stdcall))

static long bits_syscall3(long number, long a, long b, long c) {
  long result;
  __asm__ volatile("xchgl %%ebx, %%edi\n\tint $0x80\n\txchgl %%ebx, %%edi"
                   : "=a"(result)
                   : "a"(number), "D"(a), "c"(b), "d"(c)
                   : "memory");
  return result;
}

static void bits_write(const char* text, long length) { bits_syscall3(4, 1, (long)text, length); }

static void bits_text(const char* text) {
  long length = 0;
  while (text[length] != 0) ++length;
  bits_write(text, length);
}

/* Hexadecimal, so that the check does not lean on what it checks. */
static void bits_hex(uint64 v) {
  char buffer[16];
  for (int i = 15; i >= 0; --i) {
    buffer[i] = "0123456789abcdef"[v & 15];
    v >>= 4;
  }
  bits_write(buffer, 16);
}

static const uint64 boundaries[] = {
    0ull, 1ull, 2ull, 3ull, 0x7Full, 0x80ull, 0xFFull, 0x100ull, 0x7FFFFFFFull, 0x80000000ull, 0xFFFFFFFFull,
    0x100000000ull, 0x100000001ull, 0x7FFFFFFFFFFFFFFFull, 0x8000000000000000ull, 0x8000000000000001ull,
    0xFFFFFFFF00000000ull, 0xFFFFFFFF80000000ull, 0xFFFFFFFFFFFFFF80ull, 0xFFFFFFFFFFFFFFFEull,
    0xFFFFFFFFFFFFFFFFull, 0x5555555555555555ull, 0xAAAAAAAAAAAAAAAAull, 0x00000000FFFFFFFEull};
enum { boundary_count = sizeof boundaries / sizeof boundaries[0], random_count = 20000 };

static int round_number = -1;
static uint64 current;
static uint32 random_state = 2463534242u;
static int64 checks;
static int64 mismatches;

static uint32 bits_random(void) {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 17;
  random_state ^= random_state << 5;
  return random_state;
}

/* The next operand; false after the last. */
REGISTER_CONVENTION(0) _Bool next_operand(void) {
  ++round_number;
  if (round_number < boundary_count) {
    current = boundaries[round_number];
  } else if (round_number < boundary_count + random_count) {
    const uint64 v = ((uint64)bits_random() << 32) | bits_random();
    const uint32 shift = bits_random() & 63;
    current = (round_number & 1) ? v >> shift : 0ull - (v >> shift);
  } else {
    return 0;
  }
  return 1;
}

REGISTER_CONVENTION(0) int64 operand(void) { return (int64)current; }

static int popcount(uint64 v) {
  int n = 0;
  for (; v != 0; v &= v - 1) ++n;
  return n;
}

/* What the program computed for the operation of that number, in the
   order of bit_intrinsics.pas. */
REGISTER_CONVENTION(1) void check(int kind, int64 got) {
  const int64 x = (int64)current;
  const int l = (int)(uint32)current;
  int64 want = 0;
  switch (kind) {
    case 0: want = popcount((unsigned char)current); break;
    case 1: want = popcount((uint32)current); break;
    case 2: want = popcount(current); break;
    case 3: want = (uint32)(l < 0 ? 0u - (uint32)l : (uint32)l); want = (int)(uint32)want; break;
    case 4: want = (int64)(x < 0 ? 0ull - (uint64)x : (uint64)x); break;
    case 5: want = x >> 1; break;
    case 6: want = x >> 3; break;
    case 7: want = x >> 31; break;
    case 8: want = x >> 32; break;
    case 9: want = x >> 40; break;
    case 10: want = x >> 63; break;
    case 11: want = x >> 0; break;
    default: want = ~got; break;
  }
  ++checks;
  if (got != want) {
    ++mismatches;
    bits_text("mismatch ");
    bits_write("0123456789ABCDEF" + (kind & 15), 1);
    bits_text(" of ");
    bits_hex(current);
    bits_text(": ");
    bits_hex((uint64)got);
    bits_text(" for ");
    bits_hex((uint64)want);
    bits_text("\n");
  }
}

REGISTER_CONVENTION(0) void report(void) {
  bits_hex((uint64)checks);
  bits_text(" checks, ");
  bits_hex((uint64)mismatches);
  bits_text(" mismatches\n");
}
