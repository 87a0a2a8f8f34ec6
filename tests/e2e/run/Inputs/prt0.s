// The start-up object of the run tests: calls the program's main routine
// and ends the process with status 0; a program ends with another status
// through the helper's exit_with.
	.text
	.globl	_start
	.type	_start, %function
_start:
	mov	x29, #0
	mov	x30, #0
	bl	main
	mov	x0, #0
	mov	x8, #93
	svc	#0
	.size	_start, .-_start
	.section .note.GNU-stack,"",%progbits
