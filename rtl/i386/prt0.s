# Process entry of i386 Linux programs, linked by the start-up unit
# si_prc: keeps argc, argv and envp from the initial stack for the system
# unit, sets up the floating-point units and runs the program's main
# routine with the stack 16-byte aligned at the call; the main routine
# ends the process itself; should it return, the exit code of the system
# unit ends it.  A program that loads shared libraries without the C
# library is entered at _dynamic_start by the dynamic linker, which hands
# over in edx the routine that ends the libraries it loaded: the system
# unit calls it through KZR_STARTUP_EXIT before the process ends.
	.text
	.globl	_dynamic_start
	.type	_dynamic_start, @function
_dynamic_start:
	movl	%edx, kzr_dl_fini
	movl	$kzr_dl_exit, KZR_STARTUP_EXIT
	jmp	_start
	.size	_dynamic_start, .-_dynamic_start

# The end of the loaded libraries, with the stack aligned for C code.
	.type	kzr_dl_exit, @function
kzr_dl_exit:
	movl	kzr_dl_fini, %eax
	testl	%eax, %eax
	jz	1f
	pushl	%ebp
	movl	%esp, %ebp
	andl	$-16, %esp
	call	*%eax
	movl	%ebp, %esp
	popl	%ebp
1:	ret
	.size	kzr_dl_exit, .-kzr_dl_exit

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
	.local	kzr_dl_fini
	.comm	kzr_dl_fini, 4, 4
	.section .note.GNU-stack,"",%progbits
