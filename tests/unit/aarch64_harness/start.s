// Start-up of the harness programs: runs harness_main and ends the process
// with its result as the exit code.
	.text
	.globl	_start
	.type	_start, %function
_start:
	mov	x29, #0
	mov	x30, #0
	bl	harness_main
	mov	x8, #93
	svc	#0
	.size	_start, .-_start
	.section .note.GNU-stack,"",%progbits
