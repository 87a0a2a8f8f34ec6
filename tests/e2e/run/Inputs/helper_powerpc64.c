/* The run tests' helper routines on PowerPC64, the counterparts of helper.s:
   output of integers, characters and bytes on standard output, the process
   exit, integer arithmetic and comparisons, the walk over an array of
   const, a thread-variable relocation handler the program can install, and
   the run-time checks that end the process with their error number.  Built
   freestanding, without the C library. */

typedef long int64;
typedef unsigned long uint64;

static long helper_syscall3(long number, long a, long b, long c) {
  register long r0 __asm__("r0") = number;
  register long r3 __asm__("r3") = a;
  register long r4 __asm__("r4") = b;
  register long r5 __asm__("r5") = c;
  __asm__ volatile("sc" : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5) : : "memory", "cr0", "r6", "r7", "r8", "r9",
                   "r10", "r11", "r12");
  return r3;
}

static void helper_write(const char* text, long length) { helper_syscall3(4, 1, (long)text, length); }

void exit_with(int code) {
  helper_syscall3(1, code, 0, 0);
  for (;;) {
  }
}

/* v in decimal, then the character `after` unless it is 0. */
static void helper_number(int64 v, char after) {
  char buffer[32];
  char* p = buffer + sizeof buffer;
  if (after != 0) *--p = after;
  uint64 magnitude = v < 0 ? (uint64)0 - (uint64)v : (uint64)v;
  do {
    *--p = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (v < 0) *--p = '-';
  helper_write(p, buffer + sizeof buffer - p);
}

void print_int(int64 v) { helper_number(v, '\n'); }
void print_part(int64 v) { helper_number(v, ' '); }
void print_char(char c) { helper_write(&c, 1); }
void print_double(double d) { print_int((int64)(d * 1000)); }

void print_bytes(const unsigned char* buffer, int64 size) {
  for (int64 i = 0; i < size; ++i) {
    print_char(' ');
    helper_number(buffer[i], 0);
  }
  print_char('\n');
}

void fill_bytes(unsigned char* buffer, int64 size, int64 first) {
  for (int64 i = 0; i < size; ++i) buffer[i] = (unsigned char)(first + i);
}

int64 add(int64 a, int64 b) { return a + b; }
int64 sub(int64 a, int64 b) { return a - b; }
_Bool less(int64 a, int64 b) { return a < b; }
_Bool at_least(int64 a, int64 b) { return a >= b; }

/* The elements of an array of const: a tag and a value of 8 bytes each. */
struct helper_varrec {
  int64 tag;
  union {
    int integer;
    char character;
    void* pointer;
    const unsigned char* short_string;
  };
};

void print_tags(const struct helper_varrec* args, int64 high) {
  for (int64 i = 0; i <= high; ++i) {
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

static void* relocate(int index) {
  relocated_index = index;
  return relocated;
}

void install_relocation(void) { KZR_THREADVAR_RELOCATE = (void*)relocate; }
void remove_relocation(void) { KZR_THREADVAR_RELOCATE = 0; }
void print_relocated(void) { print_int(relocated[0]); }

/* The run-time checks: overflow 215, division by zero 200, range 201. */
void KZR_OVERFLOW(void) { exit_with(215); }
void KZR_DIVBYZERO(void) { exit_with(200); }
void kzr_rangeerror(void) { exit_with(201); }

void kzr_dynarray_rangecheck(const int64* array, int64 index) {
  if (array == 0 || index < 0 || index > array[-1]) exit_with(201);
}

/* Ansi, wide and unicode strings keep a pointer-sized character count just
   below their characters. */
static void helper_string_rangecheck(const char* text, int64 index) {
  if (text == 0 || index < 1 || index > ((const int64*)text)[-1]) exit_with(201);
}
void kzr_ansistr_rangecheck(const char* text, int64 index) { helper_string_rangecheck(text, index); }
void kzr_widestr_rangecheck(const char* text, int64 index) { helper_string_rangecheck(text, index); }
void kzr_unicodestr_rangecheck(const char* text, int64 index) { helper_string_rangecheck(text, index); }

/* The finalisations of the programs' managed variables: a reference is let
   go without counting. */
void kzr_ansistr_decr_ref(void** reference) { *reference = 0; }
void kzr_unicodestr_decr_ref(void** reference) { *reference = 0; }
void kzr_dynarray_clear(void** reference) { *reference = 0; }
void kzr_finalize(void) {}

/* The caller's stack pointer, its frame register: this routine has no
   frame of its own. */
__asm__(".globl frame_pointer\n"
        ".type frame_pointer,@function\n"
        "frame_pointer:\n"
        "\tmr 3,1\n"
        "\tblr\n"
        ".size frame_pointer,.-frame_pointer\n");

void print_pchar(const char* p) {
  if (p == 0) {
    helper_write("nil\n", 4);
    return;
  }
  print_char('[');
  while (*p != 0) print_char(*p++);
  helper_write("]\n", 2);
}

const char KZR_EMPTYCHAR = 0;

_Bool is_empty_char(const char* p) { return p == &KZR_EMPTYCHAR; }

void target(void) {}

/* A method pointer: its code 1 when `target`, 0 when nil, else -1; its data
   0 when nil, else 1. */
void print_method(void* const* m) {
  print_int(m[0] == 0 ? 0 : m[0] == (void*)target ? 1 : -1);
  print_int(m[1] != 0);
}
