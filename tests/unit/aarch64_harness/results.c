/* Small results that come back from C with dirty upper register bits: the
   procedure-call standard leaves the bits above a result's size undefined,
   so the routines that call these must look at the low bits only. */
#include "harness.h"

/* A Byte 5 and a Cardinal 0x12345678, with garbage above them. */
__asm__(
    "	.text\n"
    "	.globl	c_dirty_byte\n"
    "c_dirty_byte:\n"
    "	movz	x0, #0xff05\n"
    "	movk	x0, #0xabcd, lsl #48\n"
    "	ret\n"
    "	.globl	c_dirty_cardinal\n"
    "c_dirty_cardinal:\n"
    "	movz	x0, #0x5678\n"
    "	movk	x0, #0x1234, lsl #16\n"
    "	movk	x0, #0xffff, lsl #32\n"
    "	movk	x0, #0xffff, lsl #48\n"
    "	ret\n");

int64_t qx_call_byte(void);
int64_t qx_call_cardinal(void);

int harness_main(void) {
  if (qx_call_byte() != 5) return 1;
  if (qx_call_cardinal() != 0x12345678) return 2;
  return 0;
}
