# The start-up object of the run tests on PowerPC64: calls the program's
# main routine through r12 (its global entry sets up the TOC pointer from
# it) and ends the process with status 0; a program ends with another
# status through the helper's exit_with.
	.abiversion 2
	.text
	.globl	_start
	.type	_start, @function
_start:
	li	0, 0
	stdu	0, -32(1)
	lis	12, main@highest
	ori	12, 12, main@higher
	sldi	12, 12, 32
	oris	12, 12, main@h
	ori	12, 12, main@l
	mtctr	12
	bctrl
	li	3, 0
	li	0, 1
	sc
	.size	_start, .-_start
	.section .note.GNU-stack,"",%progbits
