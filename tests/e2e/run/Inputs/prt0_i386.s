# The start-up object of the run tests on i386: calls the program's main
# routine with the stack as the kernel left it (16-byte aligned before the
# call) and ends the process with status 0; a program ends with another
# status through the helper's exit_with.
	.text
	.globl	_start
	.type	_start, @function
_start:
	xorl	%ebp, %ebp
	call	main
	movl	$1, %eax
	xorl	%ebx, %ebx
	int	$0x80
	.size	_start, .-_start
	.section .note.GNU-stack,"",%progbits
