// Process entry of AArch64 Linux programs linked against the C library,
// linked by the linker: the C library starts first (__libc_start_main,
// which is handed the dynamic linker's end of the libraries from x0), then
// calls kzr_c_main, which keeps argc, argv and envp for the system unit
// and runs the program's main routine.  The process ends through the C
// library's exit (KZR_STARTUP_EXIT), so that its buffered output is
// written and the libraries end.
	.include "startup.inc"
	.text
	.globl	_start
	.type	_start, %function
_start:
	mov	x29, #0
	mov	x30, #0
	mov	x5, x0			// the end of the loaded libraries
	ldr	x1, [sp]		// argc
	add	x2, sp, #8		// argv
	mov	x6, sp			// the end of the stack
	adrp	x3, KZR_STACKTOP
	str	x6, [x3, :lo12:KZR_STACKTOP]
	adrp	x0, kzr_c_main
	add	x0, x0, :lo12:kzr_c_main
	mov	x3, #0			// init
	mov	x4, #0			// fini
	bl	__libc_start_main
	brk	#0
	.size	_start, .-_start

// kzr_c_main(argc, argv, envp), called by the C library.
	.type	kzr_c_main, %function
kzr_c_main:
	stp	x29, x30, [sp, #-16]!
	mov	x29, sp
	keep_arguments
	set_startup_exit kzr_c_exit
	bl	PASCALMAIN
	adrp	x0, KZR_EXITCODE
	ldr	w0, [x0, :lo12:KZR_EXITCODE]
	ldp	x29, x30, [sp], #16
	ret
	.size	kzr_c_main, .-kzr_c_main

// The end of the process: exit(ExitCode) of the C library.
	.type	kzr_c_exit, %function
kzr_c_exit:
	adrp	x0, KZR_EXITCODE
	ldr	w0, [x0, :lo12:KZR_EXITCODE]
	bl	exit
	brk	#0
	.size	kzr_c_exit, .-kzr_c_exit
	.section .note.GNU-stack,"",%progbits
