# The start-up object of the linked test programs on little-endian
# PowerPC64 (ELFv2): calls main and ends the process with its result.
	.abiversion 2
	.text
	.globl	_start
	.type	_start, @function
_start:
	bl	main
	nop
	li	0, 1
	sc
	.size	_start, .-_start
	.section .note.GNU-stack,"",@progbits
