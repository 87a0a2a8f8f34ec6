// A main routine of the linked test programs on i386: its result is 42.
	.text
	.globl	main
	.type	main, @function
main:
	movl	$42, %eax
	ret
	.size	main, .-main
	.section .note.GNU-stack,"",@progbits
