// Process entry of AArch64 Linux programs: keeps argc, argv and envp from
// the initial stack for the system unit, then runs the program's main
// routine, which ends the process itself; should it return, the exit code
// of the system unit ends it.
	.text
	.globl	_start
	.type	_start, %function
_start:
	mov	x29, #0
	mov	x30, #0
	ldr	x0, [sp]		// argc
	add	x1, sp, #8		// argv
	add	x2, x1, x0, lsl #3
	add	x2, x2, #8		// envp: behind argv's nil terminator
	adrp	x3, KZR_ARGC
	str	x0, [x3, :lo12:KZR_ARGC]
	adrp	x3, KZR_ARGV
	str	x1, [x3, :lo12:KZR_ARGV]
	adrp	x3, KZR_ENVP
	str	x2, [x3, :lo12:KZR_ENVP]
	adrp	x3, KZR_STACKTOP
	mov	x4, sp
	str	x4, [x3, :lo12:KZR_STACKTOP]
	bl	PASCALMAIN
	adrp	x0, KZR_EXITCODE
	ldr	w0, [x0, :lo12:KZR_EXITCODE]
	mov	x8, #94			// exit_group
	svc	#0
	.size	_start, .-_start
	.section .note.GNU-stack,"",%progbits
