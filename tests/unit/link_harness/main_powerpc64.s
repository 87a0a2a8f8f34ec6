# A main routine of the linked test programs on little-endian PowerPC64:
# its result is 42.
	.abiversion 2
	.text
	.globl	main
	.type	main, @function
main:
	li	3, 42
	blr
	.size	main, .-main
	.section .note.GNU-stack,"",@progbits
