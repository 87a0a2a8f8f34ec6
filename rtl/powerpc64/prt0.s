# Process entry of PowerPC64 Linux programs: keeps argc, argv and envp
# from the initial stack for the system unit, then runs the program's main
# routine through r12 (its global entry sets up the TOC pointer from it),
# which ends the process itself; should it return, the exit code of the
# system unit ends it.
	.abiversion 2
# address reg, sym: the absolute address of sym in reg.
	.macro	address reg, sym
	lis	\reg, \sym@highest
	ori	\reg, \reg, \sym@higher
	sldi	\reg, \reg, 32
	oris	\reg, \reg, \sym@h
	ori	\reg, \reg, \sym@l
	.endm
	.text
	.globl	_start
	.type	_start, @function
_start:
	mr	9, 1
	ld	3, 0(9)			# argc
	addi	4, 9, 8			# argv
	sldi	5, 3, 3
	add	5, 5, 4
	addi	5, 5, 8			# envp: behind argv's nil terminator
	address	10, KZR_ARGC
	std	3, 0(10)
	address	10, KZR_ARGV
	std	4, 0(10)
	address	10, KZR_ENVP
	std	5, 0(10)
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
	.section .note.GNU-stack,"",%progbits
