/* The run tests' helper routines on i386, the counterparts of helper.s:
   output of integers, characters and bytes on standard output, the process
   exit, integer arithmetic and comparisons, the walk over an array of
   const, a thread-variable relocation handler the program can install, and
   the run-time checks that end the process with their error number.  Built
   freestanding, without the C library and without its 64-bit division
   helpers.

   Each routine follows the default convention of helper.inc: the first
   three ordinal and pointer parameters in eax, edx and ecx (regparm), the
   others (64-bit integers, doubles) on the stack, pushed from the first to
   the last, and removed by the callee (stdcall).  A C declaration therefore
   lists the stack parameters in the opposite order of helper.inc. */

typedef long long int64;
typedef unsigned long long uint64;

#define REGISTER_CONVENTION(n) __attribute__((regparm(n), stdcall))

static long helper_syscall3(long number, long a, long b, long c) {
  long result;
  /* ebx is saved by hand: it may be the GOT register of position-
     independent code. */
  __asm__ volatile("xchgl %%ebx, %%edi\n\tint $0x80\n\txchgl %%ebx, %%edi"
                   : "=a"(result)
                   : "a"(number), "D"(a), "c"(b), "d"(c)
                   : "memory");
  return result;
}

static void helper_write(const char* text, long length) { helper_syscall3(4, 1, (long)text, length); }

REGISTER_CONVENTION(1) void exit_with(int code) {
  helper_syscall3(1, code, 0, 0);
  for (;;) {
  }
}

/* v divided by 10 by shifts and subtractions; the remainder is returned. */
static unsigned helper_divide_by_10(uint64* v) {
  uint64 quotient = 0;
  uint64 remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    remainder = (remainder << 1) | ((*v >> bit) & 1);
    if (remainder >= 10) {
      remainder -= 10;
      quotient |= (uint64)1 << bit;
    }
  }
  *v = quotient;
  return (unsigned)remainder;
}

/* v in decimal, then the character `after` unless it is 0. */
static void helper_number(int64 v, char after) {
  char buffer[32];
  char* p = buffer + sizeof buffer;
  if (after != 0) *--p = after;
  uint64 magnitude = v < 0 ? (uint64)0 - (uint64)v : (uint64)v;
  do {
    *--p = (char)('0' + helper_divide_by_10(&magnitude));
  } while (magnitude != 0);
  if (v < 0) *--p = '-';
  helper_write(p, buffer + sizeof buffer - p);
}

REGISTER_CONVENTION(0) void print_int(int64 v) { helper_number(v, '\n'); }
REGISTER_CONVENTION(0) void print_part(int64 v) { helper_number(v, ' '); }
REGISTER_CONVENTION(1) void print_char(char c) { helper_write(&c, 1); }
// A value that does not fit saturates, as the other processors' conversions
// do (the x86 one gives the lowest value for every such value).
REGISTER_CONVENTION(0) void print_double(double d) {
  const double scaled = d * 1000;
  if (scaled >= 9223372036854775807.0)
    print_int((int64)(~0ull >> 1));
  else if (scaled < -9223372036854775807.0)
    print_int(-(int64)(~0ull >> 1) - 1);
  else
    print_int((int64)scaled);
}

REGISTER_CONVENTION(1) void print_bytes(const unsigned char* buffer, int64 size) {
  for (int64 i = 0; i < size; ++i) {
    print_char(' ');
    helper_number(buffer[i], 0);
  }
  print_char('\n');
}

REGISTER_CONVENTION(1) void fill_bytes(unsigned char* buffer, int64 first, int64 size) {
  for (int64 i = 0; i < size; ++i) buffer[i] = (unsigned char)(first + i);
}

REGISTER_CONVENTION(0) int64 add(int64 b, int64 a) { return a + b; }
REGISTER_CONVENTION(0) int64 sub(int64 b, int64 a) { return a - b; }
REGISTER_CONVENTION(0) _Bool less(int64 b, int64 a) { return a < b; }
REGISTER_CONVENTION(0) _Bool at_least(int64 b, int64 a) { return a >= b; }

/* The elements of an array of const: a tag and a value of 4 bytes each. */
struct helper_varrec {
  int tag;
  union {
    int integer;
    char character;
    void* pointer;
    const unsigned char* short_string;
  };
};

/* The open array: its address and its high index. */
REGISTER_CONVENTION(2) void print_tags(const struct helper_varrec* args, int high) {
  for (int i = 0; i <= high; ++i) {
    const struct helper_varrec* a = &args[i];
    helper_number(a->tag, ' ');
    switch (a->tag) {
      case 0: print_int(a->integer); continue;
      case 2: print_char(a->character); break;
      case 5: print_int(a->pointer != 0); continue;
      case 4: helper_write((const char*)a->short_string + 1, a->short_string[0]); break;
      default: break;
    }
    print_char('\n');
  }
}

/* Every thread variable lives in `relocated`; the last index asked for is
   kept. */
static int64 relocated[2];
static int relocated_index;
extern void* KZR_THREADVAR_RELOCATE;

REGISTER_CONVENTION(1) static void* relocate(int index) {
  relocated_index = index;
  return relocated;
}

REGISTER_CONVENTION(0) void install_relocation(void) { KZR_THREADVAR_RELOCATE = (void*)relocate; }
REGISTER_CONVENTION(0) void remove_relocation(void) { KZR_THREADVAR_RELOCATE = 0; }
REGISTER_CONVENTION(0) void print_relocated(void) { print_int(relocated[0]); }

/* The run-time checks: overflow 215, division by zero 200, range 201. */
REGISTER_CONVENTION(0) void KZR_OVERFLOW(void) { exit_with(215); }
REGISTER_CONVENTION(0) void KZR_DIVBYZERO(void) { exit_with(200); }
REGISTER_CONVENTION(0) void kzr_rangeerror(void) { exit_with(201); }

/* The 64-bit div and mod of the system unit, by shifts and subtractions:
   a zero divisor ends the process with 200, the lowest value divided by
   -1 with 215.  The divisor comes first in helper.inc, so last here. */
static uint64 helper_divide(uint64 n, uint64 d, uint64* rest) {
  if (d == 0) exit_with(200);
  uint64 quotient = 0;
  uint64 remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    const uint64 carry = remainder >> 63;
    remainder = (remainder << 1) | ((n >> bit) & 1);
    if (carry != 0 || remainder >= d) {
      remainder -= d;
      quotient |= (uint64)1 << bit;
    }
  }
  *rest = remainder;
  return quotient;
}

static uint64 helper_magnitude(int64 v) { return v < 0 ? (uint64)0 - (uint64)v : (uint64)v; }

REGISTER_CONVENTION(0) uint64 kzr_div_qword(uint64 n, uint64 d) {
  uint64 rest;
  return helper_divide(n, d, &rest);
}

REGISTER_CONVENTION(0) uint64 kzr_mod_qword(uint64 n, uint64 d) {
  uint64 rest;
  helper_divide(n, d, &rest);
  return rest;
}

/* The 64-bit products; the checked ones end the process as an overflow
   does when the product does not fit. */
REGISTER_CONVENTION(0) int64 kzr_mul_int64(int64 a, int64 b) { return (int64)((uint64)a * (uint64)b); }
REGISTER_CONVENTION(0) uint64 kzr_mul_qword(uint64 a, uint64 b) { return a * b; }
REGISTER_CONVENTION(0) int64 kzr_mul_int64_checkoverflow(int64 a, int64 b) {
  int64 product;
  if (__builtin_mul_overflow(a, b, &product)) KZR_OVERFLOW();
  return product;
}
REGISTER_CONVENTION(0) uint64 kzr_mul_qword_checkoverflow(uint64 a, uint64 b) {
  uint64 product;
  if (__builtin_mul_overflow(a, b, &product)) KZR_OVERFLOW();
  return product;
}

REGISTER_CONVENTION(0) int64 kzr_div_int64(int64 n, int64 d) {
  if (d == -1 && n == (int64)((uint64)1 << 63)) KZR_OVERFLOW();
  uint64 rest;
  const uint64 q = helper_divide(helper_magnitude(n), helper_magnitude(d), &rest);
  return (n < 0) != (d < 0) ? (int64)((uint64)0 - q) : (int64)q;
}

REGISTER_CONVENTION(0) int64 kzr_mod_int64(int64 n, int64 d) {
  uint64 rest;
  helper_divide(helper_magnitude(n), helper_magnitude(d), &rest);
  return n < 0 ? (int64)((uint64)0 - rest) : (int64)rest;
}

/* The byte arrives in al: the rest of eax is not the caller's. */
REGISTER_CONVENTION(1) unsigned char kzr_popcnt_byte(unsigned v) {
  unsigned char count = 0;
  v &= 0xFF;
  for (; v != 0; v &= v - 1) ++count;
  return count;
}

REGISTER_CONVENTION(1) unsigned kzr_popcnt_dword(unsigned v) {
  unsigned count = 0;
  for (; v != 0; v &= v - 1) ++count;
  return count;
}

/* The length is cut to the destination's room. */
REGISTER_CONVENTION(3) void kzr_shortstr_to_shortstr(unsigned char* res, int high, const unsigned char* s) {
  unsigned length = s[0];
  if ((int)length > high) length = (unsigned)high;
  for (unsigned i = length; i >= 1; --i) res[i] = s[i];
  res[0] = (unsigned char)length;
}

/* The destination may be either operand. */
REGISTER_CONVENTION(3) void kzr_shortstr_concat(unsigned char* dest, int high, const unsigned char* s1,
                                                const unsigned char* s2) {
  unsigned char joined[256];
  unsigned length = 0;
  for (unsigned i = 1; i <= s1[0] && (int)length < high; ++i) joined[++length] = s1[i];
  for (unsigned i = 1; i <= s2[0] && (int)length < high; ++i) joined[++length] = s2[i];
  for (unsigned i = 1; i <= length; ++i) dest[i] = joined[i];
  dest[0] = (unsigned char)length;
}

REGISTER_CONVENTION(3) void kzr_shortstr_concat_multi(unsigned char* dest, int high, const unsigned char* const* parts,
                                                      int last) {
  unsigned char joined[256];
  unsigned length = 0;
  for (int p = 0; p <= last; ++p)
    for (unsigned i = 1; i <= parts[p][0] && (int)length < high; ++i) joined[++length] = parts[p][i];
  for (unsigned i = 1; i <= length; ++i) dest[i] = joined[i];
  dest[0] = (unsigned char)length;
}

REGISTER_CONVENTION(0) uint64 kzr_popcnt_qword(uint64 v) {
  uint64 count = 0;
  for (; v != 0; v &= v - 1) ++count;
  return count;
}

/* The in-place 64-bit shifts and rotations: the variable by reference, the
   count taken modulo 64 (an arithmetic shift of a QWord variable shifts its
   bits as a signed value's). */
REGISTER_CONVENTION(2) void kzr_sar_assign_int64(int64* v, int count) {
  const uint64 u = (uint64)*v;
  const unsigned n = (unsigned)count & 63;
  *v = (int64)(n == 0 ? u : (u >> n) | ((u >> 63) ? ~(uint64)0 << (64 - n) : 0));
}
REGISTER_CONVENTION(2) void kzr_sar_assign_qword(uint64* v, int count) {
  kzr_sar_assign_int64((int64*)v, count);
}
REGISTER_CONVENTION(2) void kzr_shl_assign_int64(uint64* v, int count) { *v <<= (unsigned)count & 63; }
REGISTER_CONVENTION(2) void kzr_shl_assign_qword(uint64* v, int count) { *v <<= (unsigned)count & 63; }
REGISTER_CONVENTION(2) void kzr_shr_assign_int64(uint64* v, int count) { *v >>= (unsigned)count & 63; }
REGISTER_CONVENTION(2) void kzr_shr_assign_qword(uint64* v, int count) { *v >>= (unsigned)count & 63; }
static uint64 helper_rotate_left(uint64 v, unsigned n) {
  n &= 63;
  return n == 0 ? v : (v << n) | (v >> (64 - n));
}
REGISTER_CONVENTION(2) void kzr_rol_assign_int64(uint64* v, int count) {
  *v = helper_rotate_left(*v, (unsigned)count);
}
REGISTER_CONVENTION(2) void kzr_rol_assign_qword(uint64* v, int count) {
  *v = helper_rotate_left(*v, (unsigned)count);
}
REGISTER_CONVENTION(2) void kzr_ror_assign_int64(uint64* v, int count) {
  *v = helper_rotate_left(*v, 64 - ((unsigned)count & 63));
}
REGISTER_CONVENTION(2) void kzr_ror_assign_qword(uint64* v, int count) {
  *v = helper_rotate_left(*v, 64 - ((unsigned)count & 63));
}

/* Trunc of an Extended (on the stack) towards zero, by the FPU with its
   rounding control set to chop. */
REGISTER_CONVENTION(0) int64 kzr_trunc_real(long double d) {
  int64 result;
  unsigned short saved, chop;
  __asm__ volatile("fnstcw %0" : "=m"(saved));
  chop = saved | 0x0C00;
  __asm__ volatile("fldcw %0" : : "m"(chop));
  __asm__ volatile("fistpll %0" : "=m"(result) : "t"(d) : "st");
  __asm__ volatile("fldcw %0" : : "m"(saved));
  return result;
}

REGISTER_CONVENTION(2) void kzr_dynarray_rangecheck(const int* array, int index) {
  if (array == 0 || index < 0 || index > array[-1]) exit_with(201);
}

/* Ansi, wide and unicode strings keep a pointer-sized character count just
   below their characters. */
static void helper_string_rangecheck(const char* text, int index) {
  if (text == 0 || index < 1 || index > ((const int*)text)[-1]) exit_with(201);
}
REGISTER_CONVENTION(2) void kzr_ansistr_rangecheck(const char* text, int index) {
  helper_string_rangecheck(text, index);
}
REGISTER_CONVENTION(2) void kzr_widestr_rangecheck(const char* text, int index) {
  helper_string_rangecheck(text, index);
}
REGISTER_CONVENTION(2) void kzr_unicodestr_rangecheck(const char* text, int index) {
  helper_string_rangecheck(text, index);
}

/* The finalisations of the programs' managed variables: a reference is let
   go without counting. */
REGISTER_CONVENTION(1) void kzr_ansistr_decr_ref(void** reference) { *reference = 0; }
REGISTER_CONVENTION(1) void kzr_unicodestr_decr_ref(void** reference) { *reference = 0; }
REGISTER_CONVENTION(1) void kzr_dynarray_clear(void** reference) { *reference = 0; }
REGISTER_CONVENTION(0) void kzr_finalize(void) {}

/* The sign-clearing masks of Abs of a real in a vector register, 16 bytes
   each and 16-aligned, as the run-time library provides them. */
__asm__(".section .rodata\n"
        "\t.balign 16\n"
        ".globl KZR_ABSMASK_SINGLE\n"
        "KZR_ABSMASK_SINGLE:\n"
        "\t.long 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff\n"
        ".globl KZR_ABSMASK_DOUBLE\n"
        "KZR_ABSMASK_DOUBLE:\n"
        "\t.long 0xffffffff, 0x7fffffff, 0xffffffff, 0x7fffffff\n"
        "\t.text\n");

/* The caller's frame pointer (ebp as the call finds it: this routine keeps
   no frame of its own), and the next instruction's address in ebx or ecx
   for position-independent code; these change nothing else. */
__asm__(".globl frame_pointer\n"
        ".type frame_pointer,@function\n"
        "frame_pointer:\n"
        "\tmovl %ebp,%eax\n"
        "\tret\n"
        ".size frame_pointer,.-frame_pointer\n"
        ".globl kzr_geteipasebx\n"
        ".type kzr_geteipasebx,@function\n"
        "kzr_geteipasebx:\n"
        "\tmovl (%esp),%ebx\n"
        "\tret\n"
        ".size kzr_geteipasebx,.-kzr_geteipasebx\n"
        ".globl kzr_geteipasecx\n"
        ".type kzr_geteipasecx,@function\n"
        "kzr_geteipasecx:\n"
        "\tmovl (%esp),%ecx\n"
        "\tret\n"
        ".size kzr_geteipasecx,.-kzr_geteipasecx\n");

REGISTER_CONVENTION(1) void print_pchar(const char* p) {
  if (p == 0) {
    helper_write("nil\n", 4);
    return;
  }
  print_char('[');
  while (*p != 0) print_char(*p++);
  helper_write("]\n", 2);
}

const char KZR_EMPTYCHAR = 0;

REGISTER_CONVENTION(1) _Bool is_empty_char(const char* p) { return p == &KZR_EMPTYCHAR; }

REGISTER_CONVENTION(0) void target(void) {}

/* A method pointer: its code 1 when `target`, 0 when nil, else -1; its data
   0 when nil, else 1. */
REGISTER_CONVENTION(1) void print_method(void* const* m) {
  print_int(m[0] == 0 ? 0 : m[0] == (void*)target ? 1 : -1);
  print_int(m[1] != 0);
}
