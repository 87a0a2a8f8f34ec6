// Process entry of AArch64 Linux programs: keeps argc, argv and envp from
// the initial stack for the system unit, then runs the program's main
// routine, which ends the process itself; should it return, the exit code
// of the system unit ends it.  A program that loads shared libraries
// without the C library is entered at _dynamic_start by the dynamic
// linker, which hands over in x0 the routine that ends the libraries it
// loaded: the system unit calls it through KZR_STARTUP_EXIT before the
// process ends.
	.include "startup.inc"
	.text
	.globl	_dynamic_start
	.type	_dynamic_start, %function
_dynamic_start:
	adrp	x1, kzr_dl_fini
	str	x0, [x1, :lo12:kzr_dl_fini]
	set_startup_exit kzr_dl_exit
	b	_start
	.size	_dynamic_start, .-_dynamic_start

// The end of the loaded libraries.
	.type	kzr_dl_exit, %function
kzr_dl_exit:
	adrp	x0, kzr_dl_fini
	ldr	x0, [x0, :lo12:kzr_dl_fini]
	cbz	x0, 1f
	stp	x29, x30, [sp, #-16]!
	mov	x29, sp
	blr	x0
	ldp	x29, x30, [sp], #16
1:	ret
	.size	kzr_dl_exit, .-kzr_dl_exit

	.globl	_start
	.type	_start, %function
_start:
	mov	x29, #0
	mov	x30, #0
	ldr	x0, [sp]		// argc
	add	x1, sp, #8		// argv
	add	x2, x1, x0, lsl #3
	add	x2, x2, #8		// envp: behind argv's nil terminator
	keep_arguments
	adrp	x3, KZR_STACKTOP
	mov	x4, sp
	str	x4, [x3, :lo12:KZR_STACKTOP]
	bl	PASCALMAIN
	adrp	x0, KZR_EXITCODE
	ldr	w0, [x0, :lo12:KZR_EXITCODE]
	mov	x8, #94			// exit_group
	svc	#0
	.size	_start, .-_start
	.local	kzr_dl_fini
	.comm	kzr_dl_fini, 8, 8
	.section .note.GNU-stack,"",%progbits
