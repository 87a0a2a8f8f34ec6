// The few machine-level steps the library's text, string and set routines
// take through calls: byte and word access at an address, the address of a
// variable, block copies, the bits of a real and the system-call entry.
// Each follows the platform's procedure-call standard.
	.text

	.macro	prim name
	.globl	\name
	.type	\name, %function
\name:
	.endm
	.macro	endprim name
	.size	\name, .-\name
	.endm

// kzr_prim_addr(var x): PtrUInt / kzr_prim_caddr(const x): PtrUInt: the
// address the caller passed.
	prim	kzr_prim_addr
	ret
	endprim	kzr_prim_addr
	prim	kzr_prim_caddr
	ret
	endprim	kzr_prim_caddr

// kzr_prim_peek8/16/32/64(a: PtrUInt): the unsigned value at a.
	prim	kzr_prim_peek8
	ldrb	w0, [x0]
	ret
	endprim	kzr_prim_peek8
	prim	kzr_prim_peek16
	ldrh	w0, [x0]
	ret
	endprim	kzr_prim_peek16
	prim	kzr_prim_peek32
	ldr	w0, [x0]
	ret
	endprim	kzr_prim_peek32
	prim	kzr_prim_peek64
	ldr	x0, [x0]
	ret
	endprim	kzr_prim_peek64

// kzr_prim_poke8/16/32/64(a: PtrUInt; v): stores v at a.
	prim	kzr_prim_poke8
	strb	w1, [x0]
	ret
	endprim	kzr_prim_poke8
	prim	kzr_prim_poke16
	strh	w1, [x0]
	ret
	endprim	kzr_prim_poke16
	prim	kzr_prim_poke32
	str	w1, [x0]
	ret
	endprim	kzr_prim_poke32
	prim	kzr_prim_poke64
	str	x1, [x0]
	ret
	endprim	kzr_prim_poke64

// kzr_prim_copy(source, dest, count: PtrUInt): copies count bytes, the
// blocks may overlap.
	prim	kzr_prim_copy
	cbz	x2, 3f
	cmp	x1, x0
	b.hi	2f
1:	ldrb	w3, [x0], #1
	strb	w3, [x1], #1
	subs	x2, x2, #1
	b.ne	1b
	ret
2:	add	x0, x0, x2
	add	x1, x1, x2
4:	ldrb	w3, [x0, #-1]!
	strb	w3, [x1, #-1]!
	subs	x2, x2, #1
	b.ne	4b
3:	ret
	endprim	kzr_prim_copy

// kzr_prim_fill(dest, count: PtrUInt; v: Byte): stores v in count bytes.
	prim	kzr_prim_fill
	cbz	x1, 2f
1:	strb	w2, [x0], #1
	subs	x1, x1, #1
	b.ne	1b
2:	ret
	endprim	kzr_prim_fill

// kzr_prim_double_bits(d: Double): QWord and kzr_prim_bits_double(q):
// Double: the same 64 bits seen as the other type.
	prim	kzr_prim_double_bits
	fmov	x0, d0
	ret
	endprim	kzr_prim_double_bits
	prim	kzr_prim_bits_double
	fmov	d0, x0
	ret
	endprim	kzr_prim_bits_double

// kzr_prim_trunc(d: Double): Int64: d rounded towards zero.
	prim	kzr_prim_trunc
	fcvtzs	x0, d0
	ret
	endprim	kzr_prim_trunc

// kzr_prim_syscall(number, a, b, c, d: Int64): Int64: the Linux system
// call of that number with four arguments; a negative result is -errno.
	prim	kzr_prim_syscall
	mov	x8, x0
	mov	x0, x1
	mov	x1, x2
	mov	x2, x3
	mov	x3, x4
	svc	#0
	ret
	endprim	kzr_prim_syscall

	.section .note.GNU-stack,"",%progbits
