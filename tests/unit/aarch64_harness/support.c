/* The run-time support the generated routines call, and the block routines
   the C compiler may call even in a free-standing program. */
#include "harness.h"

void harness_exit(int code) {
  register long x0 __asm__("x0") = code;
  register long x8 __asm__("x8") = 93;
  __asm__ volatile("svc #0" : : "r"(x0), "r"(x8) : "memory");
  for (;;) {
  }
}

/* A failed range check: the system unit's routine, under its assembler name. */
void harness_range_error(void) __asm__("SYSTEM_$$_kzr_rangeerror");
void harness_range_error(void) { harness_exit(HARNESS_RANGE_ERROR); }

void* memcpy(void* destination, const void* source, unsigned long n) {
  unsigned char* d = destination;
  const unsigned char* s = source;
  while (n-- > 0) *d++ = *s++;
  return destination;
}

void* memset(void* destination, int c, unsigned long n) {
  unsigned char* d = destination;
  while (n-- > 0) *d++ = (unsigned char)c;
  return destination;
}
