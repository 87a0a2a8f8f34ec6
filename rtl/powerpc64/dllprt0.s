# Start of PowerPC64 Linux libraries, linked by the start-up unit si_dll:
# the dynamic linker calls KZR_SHARED_LIB_START (the library's DT_INIT)
# through r12 with argc, argv and envp of the process in r3 to r5, which
# are kept for the system unit; then the library's main routine
# initialises its units and runs its main block, and returns.  The
# library's own data is reached from its TOC pointer, so that the code
# needs no relocation where it is loaded.  Its end, KZR_LIB_EXIT, is the
# system unit's.
	.abiversion 2
	.text
	.globl	KZR_SHARED_LIB_START
	.type	KZR_SHARED_LIB_START, @function
KZR_SHARED_LIB_START:
0:	addis	2, 12, .TOC.-0b@ha
	addi	2, 2, .TOC.-0b@l
	.localentry KZR_SHARED_LIB_START, .-KZR_SHARED_LIB_START
	mflr	0
	std	0, 16(1)
	stdu	1, -32(1)
	addis	10, 2, KZR_ARGC@toc@ha
	std	3, KZR_ARGC@toc@l(10)
	addis	10, 2, KZR_ARGV@toc@ha
	std	4, KZR_ARGV@toc@l(10)
	addis	10, 2, KZR_ENVP@toc@ha
	std	5, KZR_ENVP@toc@l(10)
	bl	PASCALMAIN
	nop
	addi	1, 1, 32
	ld	0, 16(1)
	mtlr	0
	blr
	.size	KZR_SHARED_LIB_START, .-KZR_SHARED_LIB_START
	.section .note.GNU-stack,"",%progbits
