// The main routine of the linked Android test program on AArch64: enters
// the program through KZR_LIB_MAIN_ANDROID, which the linker script makes
// PASCALMAIN, whose result is 42.
	.text
	.globl	main
	.type	main, %function
main:
	b	KZR_LIB_MAIN_ANDROID
	.size	main, .-main
	.globl	PASCALMAIN
	.type	PASCALMAIN, %function
PASCALMAIN:
	mov	w0, #42
	ret
	.size	PASCALMAIN, .-PASCALMAIN
	.section .note.GNU-stack,"",%progbits
