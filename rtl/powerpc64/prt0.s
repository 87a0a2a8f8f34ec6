# Process entry of PowerPC64 Linux programs: keeps argc, argv and envp
# from the initial stack for the system unit, then runs the program's main
# routine through r12 (its global entry sets up the TOC pointer from it),
# which ends the process itself; should it return, the exit code of the
# system unit ends it.  A program that loads shared libraries without the
# C library is entered at _dynamic_start by the dynamic linker, which
# passes argc, argv and envp in r3 to r5 and in r7 the routine that ends
# the libraries it loaded: the system unit calls it through
# KZR_STARTUP_EXIT before the process ends.
	.abiversion 2
	.include "startup.inc"
	.text
	.globl	_dynamic_start
	.type	_dynamic_start, @function
_dynamic_start:
	address	10, kzr_dl_fini
	std	7, 0(10)
	set_startup_exit kzr_dl_exit
	mr	9, 1
	b	1f
	.size	_dynamic_start, .-_dynamic_start

	.globl	_start
	.type	_start, @function
_start:
	mr	9, 1
	ld	3, 0(9)			# argc
	addi	4, 9, 8			# argv
	sldi	5, 3, 3
	add	5, 5, 4
	addi	5, 5, 8			# envp: behind argv's nil terminator
1:	keep_arguments
	address	10, KZR_STACKTOP
	std	9, 0(10)
	# An empty frame with a nil back chain and return address ends the
	# chain of frames.
	li	0, 0
	clrrdi	1, 1, 4
	stdu	0, -32(1)
	std	0, 16(1)
	mtlr	0
	address	12, PASCALMAIN
	mtctr	12
	bctrl
	address	10, KZR_EXITCODE
	lwa	3, 0(10)
	li	0, 234			# exit_group
	sc
	.size	_start, .-_start

# The end of the loaded libraries: a C routine, called through r12; the
# caller's TOC pointer is kept.
	.type	kzr_dl_exit, @function
kzr_dl_exit:
	mflr	0
	std	0, 16(1)
	stdu	1, -32(1)
	std	2, 24(1)
	address	12, kzr_dl_fini
	ld	12, 0(12)
	cmpdi	12, 0
	beq	2f
	mtctr	12
	bctrl
2:	ld	2, 24(1)
	addi	1, 1, 32
	ld	0, 16(1)
	mtlr	0
	blr
	.size	kzr_dl_exit, .-kzr_dl_exit
	.local	kzr_dl_fini
	.comm	kzr_dl_fini, 8, 8
	.section .note.GNU-stack,"",%progbits
