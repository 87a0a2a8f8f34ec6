	.text
modes:
	ldr x0, [x1]
	ldr x0, [x1, #16]
	ldr x0, [x1, #16]!
	ldr x0, [x1], #16
	ldr x0, [x1, x2]
	ldr x0, [x1, x2, lsl #3]
	ldr w0, [x1, x2, lsl #2]
	ldr w0, [x1, w2, uxtw #2]
	ldrb w0, [x1, #3]
	ldrsb x0, [x1]
	ldrh w0, [x1, #2]
	ldrsw x0, [sp, #8]
	str w0, [x1, #-4]!
	stp x29, x30, [sp, #-16]!
	ldp x29, x30, [sp], #16
	add x0, x1, x2, lsl #4
	sub w0, w1, w2, lsr #1
	adds x0, x1, w2, sxtw #2
	cmp x0, x1, asr #3
	and x0, x1, #0xff
	movz x0, #1, lsl #16
	movk x0, #2, lsl #32
	csel x0, x1, x2, ne
	csinc w0, w1, w2, lt
	cset x0, eq
	tbz x0, #3, 1f
	cbnz w1, 1f
	b.ge 1f
1:
	ret
