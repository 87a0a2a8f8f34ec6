// Stand-ins for the run-time routines the overflow and division checks
// call, weak so that a helper object defining them wins: each ends the
// process with the code of its run-time error.
	.text
	.weak	KZR_OVERFLOW
	.type	KZR_OVERFLOW,@function
KZR_OVERFLOW:
	mov	x0, #215
	mov	x8, #93
	svc	#0
	.weak	KZR_DIVBYZERO
	.type	KZR_DIVBYZERO,@function
KZR_DIVBYZERO:
	mov	x0, #200
	mov	x8, #93
	svc	#0
