// Start of AArch64 Linux libraries, linked by the linker into every
// library: the dynamic linker calls KZR_SHARED_LIB_START (the library's
// DT_INIT) with argc, argv and envp of the process, which are kept for
// the system unit; then the library's main routine initialises its units
// and runs its main block, and returns.  Its end, KZR_LIB_EXIT, is the
// system unit's.
	.include "startup.inc"
	.text
	.globl	KZR_SHARED_LIB_START
	.type	KZR_SHARED_LIB_START, %function
KZR_SHARED_LIB_START:
	stp	x29, x30, [sp, #-16]!
	mov	x29, sp
	keep_arguments
	bl	PASCALMAIN
	ldp	x29, x30, [sp], #16
	ret
	.size	KZR_SHARED_LIB_START, .-KZR_SHARED_LIB_START
	.section .note.GNU-stack,"",%progbits
