# Start of i386 Linux libraries, linked by the start-up unit si_dll: the
# dynamic linker calls KZR_SHARED_LIB_START (the library's DT_INIT) with
# argc, argv and envp of the process, which are kept for the system unit;
# then the library's main routine initialises its units and runs its main
# block, and returns.  Its end, KZR_LIB_EXIT, is the system unit's.
	.text
	.globl	KZR_SHARED_LIB_START
	.type	KZR_SHARED_LIB_START, @function
KZR_SHARED_LIB_START:
	pushl	%ebp
	movl	%esp, %ebp
	pushl	%ebx
	pushl	%esi
	pushl	%edi
	movl	8(%ebp), %eax
	movl	%eax, KZR_ARGC
	movl	12(%ebp), %eax
	movl	%eax, KZR_ARGV
	movl	16(%ebp), %eax
	movl	%eax, KZR_ENVP
	andl	$-16, %esp
	call	PASCALMAIN
	leal	-12(%ebp), %esp
	popl	%edi
	popl	%esi
	popl	%ebx
	popl	%ebp
	ret
	.size	KZR_SHARED_LIB_START, .-KZR_SHARED_LIB_START
	.section .note.GNU-stack,"",%progbits
