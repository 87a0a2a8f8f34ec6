# Process entry of PowerPC64 Linux programs linked against the C library,
# linked by the start-up unit si_c: the C library starts first
# (__libc_start_main, which is handed argc, argv, envp, the auxiliary
# vector and the dynamic linker's end of the libraries in r3 to r7 as the
# dynamic linker passed them, the start-up addresses in r8 and the stack
# at the entry in r9), then calls kzr_c_main, which keeps argc, argv and
# envp for the system unit and runs the program's main routine.  The
# process ends through the C library's exit (KZR_STARTUP_EXIT), so that
# its buffered output is written and the libraries end.
	.abiversion 2
	.include "startup.inc"
	.text
	.globl	_start
	.type	_start, @function
_start:
	# The program's TOC pointer, which the C library's call stubs use.
	bl	0f
0:	mflr	12
	addis	2, 12, .TOC.-0b@ha
	addi	2, 2, .TOC.-0b@l
	mr	9, 1			# the stack at the entry
	address	10, KZR_STACKTOP
	std	9, 0(10)
	li	0, 0
	clrrdi	1, 1, 4
	stdu	1, -128(1)
	mtlr	0
	std	0, 0(1)
	address	8, kzr_c_start_addresses
	bl	__libc_start_main
	nop
	trap
	.size	_start, .-_start

# kzr_c_main(argc, argv, envp, auxv), called by the C library through r12.
	.type	kzr_c_main, @function
kzr_c_main:
	mflr	0
	std	0, 16(1)
	stdu	1, -32(1)
	std	2, 24(1)
	keep_arguments
	set_startup_exit kzr_c_exit
	address	12, PASCALMAIN
	mtctr	12
	bctrl
	ld	2, 24(1)
	address	10, KZR_EXITCODE
	lwa	3, 0(10)
	addi	1, 1, 32
	ld	0, 16(1)
	mtlr	0
	blr
	.size	kzr_c_main, .-kzr_c_main

# The end of the process: exit(ExitCode) of the C library, called through
# r12.
	.type	kzr_c_exit, @function
kzr_c_exit:
0:	addis	2, 12, .TOC.-0b@ha
	addi	2, 2, .TOC.-0b@l
	mflr	0
	std	0, 16(1)
	stdu	1, -32(1)
	address	10, KZR_EXITCODE
	lwa	3, 0(10)
	bl	exit
	nop
	trap
	.size	kzr_c_exit, .-kzr_c_exit

# What __libc_start_main starts: no small-data base, the main routine, no
# init and fini routines of the program's own.
	.data
	.p2align 3
kzr_c_start_addresses:
	.quad	0
	.quad	kzr_c_main
	.quad	0
	.quad	0
	.section .note.GNU-stack,"",%progbits
