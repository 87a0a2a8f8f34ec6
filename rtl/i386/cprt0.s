# Process entry of i386 Linux programs linked against the C library,
# linked by the start-up unit si_c21: the C library starts first
# (__libc_start_main, which is handed the dynamic linker's end of the
# libraries in edx), then calls kzr_c_main, which keeps argc, argv and
# envp for the system unit, sets up the floating-point units and runs the
# program's main routine.  The process ends through the C library's exit
# (KZR_STARTUP_EXIT), so that its buffered output is written and the
# libraries end.
	.include "startup.inc"
	.text
	.globl	_start
	.type	_start, @function
_start:
	xorl	%ebp, %ebp		# the end of the chain of frames
	movl	%esp, KZR_STACKTOP
	popl	%esi			# argc
	movl	%esp, %ecx		# argv
	andl	$-16, %esp
	pushl	%eax
	pushl	%esp			# the end of the stack
	pushl	%edx			# the end of the loaded libraries
	pushl	$0			# fini
	pushl	$0			# init
	pushl	%ecx
	pushl	%esi
	pushl	$kzr_c_main
	call	__libc_start_main
	hlt
	.size	_start, .-_start

# kzr_c_main(argc, argv, envp), called by the C library.
	.type	kzr_c_main, @function
kzr_c_main:
	c_enter
	keep_arguments
	movl	$kzr_c_exit, KZR_STARTUP_EXIT
	call	kzr_fpu_init
	andl	$-16, %esp
	call	PASCALMAIN
	movl	KZR_EXITCODE, %eax
	c_leave
	.size	kzr_c_main, .-kzr_c_main

# The end of the process: exit(ExitCode) of the C library.
	.type	kzr_c_exit, @function
kzr_c_exit:
	andl	$-16, %esp
	subl	$12, %esp
	pushl	KZR_EXITCODE
	call	exit
	hlt
	.size	kzr_c_exit, .-kzr_c_exit
	.section .note.GNU-stack,"",%progbits
