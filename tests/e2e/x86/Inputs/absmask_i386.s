# The sign-clearing masks of Abs in vector registers, 16 bytes each and
# 16-aligned, as the run-time library provides them.
	.section .rodata
	.balign	16
	.globl	KZR_ABSMASK_SINGLE
KZR_ABSMASK_SINGLE:
	.long	0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff
	.globl	KZR_ABSMASK_DOUBLE
KZR_ABSMASK_DOUBLE:
	.long	0xffffffff, 0x7fffffff, 0xffffffff, 0x7fffffff
	.section .note.GNU-stack,"",%progbits
