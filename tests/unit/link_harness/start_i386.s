// The start-up object of the linked test programs on i386: calls main and
// ends the process with its result.
	.text
	.globl	_start
	.type	_start, @function
_start:
	xorl	%ebp, %ebp
	call	main
	movl	%eax, %ebx
	movl	$1, %eax
	int	$0x80
	.size	_start, .-_start
	.section .note.GNU-stack,"",@progbits
