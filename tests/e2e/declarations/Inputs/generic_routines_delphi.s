	.file "generic_routines_delphi.pas"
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

.section .text
// End asmlist al_procedures
// Begin asmlist al_globals

.section .data.n_INITFINAL
	.balign 8
.globl	INITFINAL
	.type	INITFINAL,@object
INITFINAL:
	.quad	0,0
.Le1:
	.size	INITFINAL, .Le1 - INITFINAL

.section .data.n_KZR_RESOURCESTRINGTABLES
	.balign 8
.globl	KZR_RESOURCESTRINGTABLES
	.type	KZR_RESOURCESTRINGTABLES,@object
KZR_RESOURCESTRINGTABLES:
	.quad	0
.Le2:
	.size	KZR_RESOURCESTRINGTABLES, .Le2 - KZR_RESOURCESTRINGTABLES

.section .data.n_KZR_WIDEINITTABLES
	.balign 8
.globl	KZR_WIDEINITTABLES
	.type	KZR_WIDEINITTABLES,@object
KZR_WIDEINITTABLES:
	.quad	0
.Le3:
	.size	KZR_WIDEINITTABLES, .Le3 - KZR_WIDEINITTABLES

.section .data.n_KZR_RESSTRINITTABLES
	.balign 8
.globl	KZR_RESSTRINITTABLES
	.type	KZR_RESSTRINITTABLES,@object
KZR_RESSTRINITTABLES:
	.quad	0
.Le4:
	.size	KZR_RESSTRINITTABLES, .Le4 - KZR_RESSTRINITTABLES
// End asmlist al_globals
.section .note.GNU-stack,"",%progbits

