# Process entry of i386 Linux programs, linked by the start-up unit
# si_prc: keeps argc, argv and envp from the initial stack for the system
# unit, sets up the floating-point units and runs the program's main
# routine with the stack 16-byte aligned at the call; the main routine
# ends the process itself; should it return, the exit code of the system
# unit ends it.
	.text
	.globl	_start
	.type	_start, @function
_start:
	xorl	%ebp, %ebp		# the end of the chain of frames
	movl	%esp, %ecx
	movl	(%ecx), %eax		# argc
	leal	4(%ecx), %edx		# argv
	movl	%eax, KZR_ARGC
	movl	%edx, KZR_ARGV
	leal	8(%ecx,%eax,4), %edx	# envp: behind argv's nil terminator
	movl	%edx, KZR_ENVP
	movl	%ecx, KZR_STACKTOP
	call	kzr_fpu_init
	andl	$-16, %esp
	call	PASCALMAIN
	movl	KZR_EXITCODE, %ebx
	movl	$252, %eax		# exit_group
	int	$0x80
	hlt
	.size	_start, .-_start
	.section .note.GNU-stack,"",%progbits
