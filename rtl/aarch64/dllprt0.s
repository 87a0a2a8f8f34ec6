// Start of AArch64 Linux libraries, linked by the linker into every
// library: the dynamic linker calls KZR_SHARED_LIB_START (the library's
// DT_INIT) with argc, argv and envp of the process, which are kept for
// the system unit; then the library's main routine initialises its units
// and runs its main block, and returns.  Its end, KZR_LIB_EXIT, is the
// system unit's.
	.text
	.globl	KZR_SHARED_LIB_START
	.type	KZR_SHARED_LIB_START, %function
KZR_SHARED_LIB_START:
	stp	x29, x30, [sp, #-16]!
	mov	x29, sp
	adrp	x3, KZR_ARGC
	str	x0, [x3, :lo12:KZR_ARGC]
	adrp	x3, KZR_ARGV
	str	x1, [x3, :lo12:KZR_ARGV]
	adrp	x3, KZR_ENVP
	str	x2, [x3, :lo12:KZR_ENVP]
	bl	PASCALMAIN
	ldp	x29, x30, [sp], #16
	ret
	.size	KZR_SHARED_LIB_START, .-KZR_SHARED_LIB_START
	.section .note.GNU-stack,"",%progbits
