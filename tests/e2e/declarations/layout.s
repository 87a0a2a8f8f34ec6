	.file "layout.pas"
// Begin asmlist al_procedures

.section .text.n_main
	.balign 8
.globl	main
	.type	main,@function
main:
.globl	PASCALMAIN
	.type	PASCALMAIN,@function
PASCALMAIN:
	stp	x29,x30,[sp, #-16]!
	mov	x29,sp
	bl	SYSTEM_$$_kzr_initializeunits
	bl	SYSTEM_$$_kzr_do_exit
	ldp	x29,x30,[sp], #16
	ret
.Le0:
	.size	main, .Le0 - main
// End asmlist al_procedures
.section .note.GNU-stack,"",%progbits

