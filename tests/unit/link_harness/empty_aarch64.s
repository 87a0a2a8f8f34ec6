// An object with nothing in it, standing in for the C library's start and
// end files in the linked test programs.
	.section .note.GNU-stack,"",%progbits
