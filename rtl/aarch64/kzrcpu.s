// The system unit's AArch64 routines that cannot be written in Pascal: the
// system-call entry, raw loads and stores, calls through code addresses,
// block moves and fills, set-jump and long-jump, and the entries of the
// run-time checks, which pass the address of the failing code on.
	.text

// kzr_syscall(nr, a1, a2, a3, a4, a5, a6): the kernel's result (negative
// errno on failure).
	.globl	kzr_syscall
	.type	kzr_syscall, %function
kzr_syscall:
	mov	x8, x0
	mov	x0, x1
	mov	x1, x2
	mov	x2, x3
	mov	x3, x4
	mov	x4, x5
	mov	x5, x6
	svc	#0
	ret
	.size	kzr_syscall, .-kzr_syscall

// kzr_address_of(const x): Pointer: the address of its untyped argument.
	.globl	kzr_address_of
	.type	kzr_address_of, %function
kzr_address_of:
	ret
	.size	kzr_address_of, .-kzr_address_of

// kzr_load_ptr(p): PtrUInt; kzr_store_ptr(p, v); kzr_load_byte(p): Byte;
// kzr_store_byte(p, v); kzr_load_long(p): LongInt; kzr_store_long(p, v).
	.globl	kzr_load_ptr
	.type	kzr_load_ptr, %function
kzr_load_ptr:
	ldr	x0, [x0]
	ret
	.size	kzr_load_ptr, .-kzr_load_ptr
	.globl	kzr_store_ptr
	.type	kzr_store_ptr, %function
kzr_store_ptr:
	str	x1, [x0]
	ret
	.size	kzr_store_ptr, .-kzr_store_ptr
	.globl	kzr_load_byte
	.type	kzr_load_byte, %function
kzr_load_byte:
	ldrb	w0, [x0]
	ret
	.size	kzr_load_byte, .-kzr_load_byte
	.globl	kzr_store_byte
	.type	kzr_store_byte, %function
kzr_store_byte:
	strb	w1, [x0]
	ret
	.size	kzr_store_byte, .-kzr_store_byte
	.globl	kzr_load_long
	.type	kzr_load_long, %function
kzr_load_long:
	ldrsw	x0, [x0]
	ret
	.size	kzr_load_long, .-kzr_load_long
	.globl	kzr_store_long
	.type	kzr_store_long, %function
kzr_store_long:
	str	w1, [x0]
	ret
	.size	kzr_store_long, .-kzr_store_long

// kzr_call_address(p): calls the parameterless routine at p.
	.globl	kzr_call_address
	.type	kzr_call_address, %function
kzr_call_address:
	br	x0
	.size	kzr_call_address, .-kzr_call_address

// kzr_initfinal_table: Pointer: the program's unit table, nil when the
// program has none.
	.weak	INITFINAL
	.globl	kzr_initfinal_table
	.type	kzr_initfinal_table, %function
kzr_initfinal_table:
	adrp	x0, :got:INITFINAL
	ldr	x0, [x0, :got_lo12:INITFINAL]
	ret
	.size	kzr_initfinal_table, .-kzr_initfinal_table

// KZR_MOVE(const source; var dest; count: SizeInt): copies count bytes,
// overlapping blocks included; nothing for count <= 0.
	.globl	KZR_MOVE
	.type	KZR_MOVE, %function
KZR_MOVE:
	cmp	x2, #0
	b.le	9f
	cmp	x0, x1
	b.eq	9f
	b.hi	2f			// source above destination: forwards
	add	x3, x0, x2
	cmp	x3, x1
	b.hi	5f			// destination inside the source: backwards
2:	cmp	x2, #16
	b.lt	3f
	ldp	x3, x4, [x0], #16
	stp	x3, x4, [x1], #16
	sub	x2, x2, #16
	b	2b
3:	cbz	x2, 9f
4:	ldrb	w3, [x0], #1
	strb	w3, [x1], #1
	subs	x2, x2, #1
	b.ne	4b
	b	9f
5:	add	x0, x0, x2
	add	x1, x1, x2
6:	cmp	x2, #16
	b.lt	7f
	ldp	x3, x4, [x0, #-16]!
	stp	x3, x4, [x1, #-16]!
	sub	x2, x2, #16
	b	6b
7:	cbz	x2, 9f
8:	ldrb	w3, [x0, #-1]!
	strb	w3, [x1, #-1]!
	subs	x2, x2, #1
	b.ne	8b
9:	ret
	.size	KZR_MOVE, .-KZR_MOVE

// KZR_FILLCHAR(var dest; count: SizeInt; value: Byte): count copies of
// the byte; nothing for count <= 0.  kzr_zeromem(p, size) clears.
	.globl	kzr_zeromem
	.type	kzr_zeromem, %function
kzr_zeromem:
	mov	w2, #0
	.globl	KZR_FILLCHAR
	.type	KZR_FILLCHAR, %function
KZR_FILLCHAR:
	cmp	x1, #0
	b.le	9f
	and	x2, x2, #0xff
	mov	x3, #0x0101010101010101
	mul	x2, x2, x3
1:	cmp	x1, #16
	b.lt	2f
	stp	x2, x2, [x0], #16
	sub	x1, x1, #16
	b	1b
2:	cbz	x1, 9f
3:	strb	w2, [x0], #1
	subs	x1, x1, #1
	b.ne	3b
9:	ret
	.size	KZR_FILLCHAR, .-KZR_FILLCHAR
	.size	kzr_zeromem, .-kzr_zeromem

// kzr_setjmp(var buf: JMP_BUF): LongInt: 0 now, the value given to
// kzr_longjmp when it jumps back.  The buffer holds x19..x30, sp and
// d8..d15.
	.globl	kzr_setjmp
	.type	kzr_setjmp, %function
kzr_setjmp:
	stp	x19, x20, [x0, #0]
	stp	x21, x22, [x0, #16]
	stp	x23, x24, [x0, #32]
	stp	x25, x26, [x0, #48]
	stp	x27, x28, [x0, #64]
	stp	x29, x30, [x0, #80]
	mov	x1, sp
	str	x1, [x0, #96]
	stp	d8, d9, [x0, #104]
	stp	d10, d11, [x0, #120]
	stp	d12, d13, [x0, #136]
	stp	d14, d15, [x0, #152]
	mov	w0, #0
	ret
	.size	kzr_setjmp, .-kzr_setjmp

// kzr_longjmp(var buf: JMP_BUF; value: SizeInt): back to the kzr_setjmp
// of buf, which then answers value (1 when value is 0).
	.globl	kzr_longjmp
	.type	kzr_longjmp, %function
kzr_longjmp:
	ldp	x19, x20, [x0, #0]
	ldp	x21, x22, [x0, #16]
	ldp	x23, x24, [x0, #32]
	ldp	x25, x26, [x0, #48]
	ldp	x27, x28, [x0, #64]
	ldp	x29, x30, [x0, #80]
	ldr	x2, [x0, #96]
	mov	sp, x2
	ldp	d8, d9, [x0, #104]
	ldp	d10, d11, [x0, #120]
	ldp	d12, d13, [x0, #136]
	ldp	d14, d15, [x0, #152]
	cmp	x1, #0
	csinc	x0, x1, xzr, ne
	ret
	.size	kzr_longjmp, .-kzr_longjmp

// The checks' entries (and those of abstract methods and nil objects,
// 211 and 210): each passes its error number and the address of the
// code that reached it (the return address) to kzr_runerror_at, which
// does not return.
	.globl	KZR_OVERFLOW
	.type	KZR_OVERFLOW, %function
KZR_OVERFLOW:
	mov	x0, #215
	mov	x1, x30
	b	kzr_runerror_at
	.size	KZR_OVERFLOW, .-KZR_OVERFLOW
	.globl	KZR_DIVBYZERO
	.type	KZR_DIVBYZERO, %function
KZR_DIVBYZERO:
	mov	x0, #200
	mov	x1, x30
	b	kzr_runerror_at
	.size	KZR_DIVBYZERO, .-KZR_DIVBYZERO
	.globl	kzr_rangeerror
	.type	kzr_rangeerror, %function
kzr_rangeerror:
	mov	x0, #201
	mov	x1, x30
	b	kzr_runerror_at
	.size	kzr_rangeerror, .-kzr_rangeerror
	.globl	KZR_THROWFPUEXCEPTION
	.type	KZR_THROWFPUEXCEPTION, %function
KZR_THROWFPUEXCEPTION:
	// The error of the first pending exception: invalid operation 207,
	// division by zero 200, overflow 205.  The status is cleared, so that
	// a handler that goes on does not meet the same exception again.
	mrs	x2, fpsr
	msr	fpsr, xzr
	mov	x0, #207
	tbnz	x2, #0, 1f
	mov	x0, #200
	tbnz	x2, #1, 1f
	mov	x0, #205
1:	mov	x1, x30
	b	kzr_runerror_at
	.size	KZR_THROWFPUEXCEPTION, .-KZR_THROWFPUEXCEPTION
	.globl	KZR_ABSTRACTERROR
	.type	KZR_ABSTRACTERROR, %function
KZR_ABSTRACTERROR:
	mov	x0, #211
	mov	x1, x30
	b	kzr_runerror_at
	.size	KZR_ABSTRACTERROR, .-KZR_ABSTRACTERROR
	.globl	KZR_OBJECTERROR
	.type	KZR_OBJECTERROR, %function
KZR_OBJECTERROR:
	mov	x0, #210
	mov	x1, x30
	b	kzr_runerror_at
	.size	KZR_OBJECTERROR, .-KZR_OBJECTERROR
// KZR_EMPTYMETHOD: the body of every empty method whose table slot the
// compiler fills with it.
	.globl	KZR_EMPTYMETHOD
	.type	KZR_EMPTYMETHOD, %function
KZR_EMPTYMETHOD:
	ret
	.size	KZR_EMPTYMETHOD, .-KZR_EMPTYMETHOD
// kzr_signal_entry: the handler of the signals that faults raise (on its
// own stack, with the signal information): passes the signal, the code
// address of the fault and the faulting data address to kzr_signal_error,
// which does not return, with the frame pointer (x29) of the code that
// faulted.  The context's pc, x29 and fault address lie at 440, 416 and
// 176 in the kernel's ucontext.
	.type	kzr_signal_entry, %function
kzr_signal_entry:
	ldr	x1, [x2, #440]
	ldr	x3, [x2, #416]
	ldr	x2, [x2, #176]
	b	kzr_signal_error
	.size	kzr_signal_entry, .-kzr_signal_entry
	.globl	kzr_signal_entry_address
	.type	kzr_signal_entry_address, %function
kzr_signal_entry_address:
	adrp	x0, kzr_signal_entry
	add	x0, x0, :lo12:kzr_signal_entry
	ret
	.size	kzr_signal_entry_address, .-kzr_signal_entry_address
// KZR_HANDLEERROR(code: LongInt): run-time error code at the caller.
	.globl	KZR_HANDLEERROR
	.type	KZR_HANDLEERROR, %function
KZR_HANDLEERROR:
	sxtw	x0, w0
	mov	x1, x30
	b	kzr_runerror_at
	.size	KZR_HANDLEERROR, .-KZR_HANDLEERROR
// kzr_caller_address: the return address of the routine that calls it,
// for run-time errors raised from Pascal (RunError, the I/O check).
	.globl	kzr_caller_address
	.type	kzr_caller_address, %function
kzr_caller_address:
	ldr	x0, [x29, #8]
	ret
	.size	kzr_caller_address, .-kzr_caller_address
// kzr_current_frame: the frame pointer of the routine that calls it.
	.globl	kzr_current_frame
	.type	kzr_current_frame, %function
kzr_current_frame:
	mov	x0, x29
	ret
	.size	kzr_current_frame, .-kzr_current_frame
// kzr_call_method1(code, self, arg): calls the method at code with self
// and one argument, as the message dispatch calls handlers.
	.globl	kzr_call_method1
	.type	kzr_call_method1, %function
kzr_call_method1:
	mov	x16, x0
	mov	x0, x1
	mov	x1, x2
	br	x16
	.size	kzr_call_method1, .-kzr_call_method1
	.section .note.GNU-stack,"",%progbits
