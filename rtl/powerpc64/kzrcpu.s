# The system unit's PowerPC64 routines that cannot be written in Pascal:
# the system-call entry, raw loads and stores, calls through code
# addresses, block moves and fills, set-jump and long-jump, and the
# entries of the run-time checks, which pass the address of the failing
# code on.  None of them uses the TOC; calls through a code address put it
# in r12 for the callee's global entry.
	.abiversion 2
	.include "startup.inc"
# routine name: starts the global routine name.
	.macro	routine name
	.globl	\name
	.type	\name, @function
\name:
	.endm
	.text

# kzr_syscall(nr, a1, a2, a3, a4, a5, a6): the kernel's result (negative
# errno on failure: the kernel sets CR0's summary-overflow bit and leaves
# the positive errno).
	routine	kzr_syscall
	mr	0, 3
	mr	3, 4
	mr	4, 5
	mr	5, 6
	mr	6, 7
	mr	7, 8
	mr	8, 9
	sc
	bnslr+
	neg	3, 3
	blr
	.size	kzr_syscall, .-kzr_syscall

# kzr_address_of(const x): Pointer: the address of its untyped argument.
	routine	kzr_address_of
	blr
	.size	kzr_address_of, .-kzr_address_of

# kzr_load_ptr(p): PtrUInt; kzr_store_ptr(p, v); kzr_load_byte(p): Byte;
# kzr_store_byte(p, v); kzr_load_long(p): LongInt; kzr_store_long(p, v).
	routine	kzr_load_ptr
	ld	3, 0(3)
	blr
	.size	kzr_load_ptr, .-kzr_load_ptr
	routine	kzr_store_ptr
	std	4, 0(3)
	blr
	.size	kzr_store_ptr, .-kzr_store_ptr
	routine	kzr_load_byte
	lbz	3, 0(3)
	blr
	.size	kzr_load_byte, .-kzr_load_byte
	routine	kzr_store_byte
	stb	4, 0(3)
	blr
	.size	kzr_store_byte, .-kzr_store_byte
	routine	kzr_load_long
	lwa	3, 0(3)
	blr
	.size	kzr_load_long, .-kzr_load_long
	routine	kzr_store_long
	stw	4, 0(3)
	blr
	.size	kzr_store_long, .-kzr_store_long

# kzr_call_address(p): calls the parameterless routine at p.
	routine	kzr_call_address
	mr	12, 3
	mtctr	12
	bctr
	.size	kzr_call_address, .-kzr_call_address

# kzr_initfinal_table: Pointer: the program's unit table, nil when the
# program has none.
	.weak	INITFINAL
	routine	kzr_initfinal_table
	address	3, INITFINAL
	blr
	.size	kzr_initfinal_table, .-kzr_initfinal_table

# KZR_MOVE(const source; var dest; count: SizeInt): copies count bytes,
# overlapping blocks included; nothing for count <= 0.
	routine	KZR_MOVE
	cmpdi	5, 0
	blelr
	cmpld	3, 4
	beqlr
	bgt	2f			# source above destination: forwards
	add	6, 3, 5
	cmpld	6, 4
	bgt	5f			# destination inside the source: backwards
2:	cmpdi	5, 8
	blt	3f
	ld	6, 0(3)
	std	6, 0(4)
	addi	3, 3, 8
	addi	4, 4, 8
	addi	5, 5, -8
	b	2b
3:	cmpdi	5, 0
	beqlr
	mtctr	5
4:	lbz	6, 0(3)
	stb	6, 0(4)
	addi	3, 3, 1
	addi	4, 4, 1
	bdnz	4b
	blr
5:	add	3, 3, 5
	add	4, 4, 5
6:	cmpdi	5, 8
	blt	7f
	ld	6, -8(3)
	std	6, -8(4)
	addi	3, 3, -8
	addi	4, 4, -8
	addi	5, 5, -8
	b	6b
7:	cmpdi	5, 0
	beqlr
	mtctr	5
8:	lbzu	6, -1(3)
	stbu	6, -1(4)
	bdnz	8b
	blr
	.size	KZR_MOVE, .-KZR_MOVE

# KZR_FILLCHAR(var dest; count: SizeInt; value: Byte): count copies of
# the byte; nothing for count <= 0.  kzr_zeromem(p, size) clears.
	routine	kzr_zeromem
	li	5, 0
	routine	KZR_FILLCHAR
	cmpdi	4, 0
	blelr
	rldicl	5, 5, 0, 56
	insrdi	5, 5, 8, 48		# the byte in all eight
	insrdi	5, 5, 16, 32
	insrdi	5, 5, 32, 0
1:	cmpdi	4, 8
	blt	2f
	std	5, 0(3)
	addi	3, 3, 8
	addi	4, 4, -8
	b	1b
2:	cmpdi	4, 0
	beqlr
	mtctr	4
3:	stb	5, 0(3)
	addi	3, 3, 1
	bdnz	3b
	blr
	.size	KZR_FILLCHAR, .-KZR_FILLCHAR
	.size	kzr_zeromem, .-kzr_zeromem

# kzr_setjmp(var buf: JMP_BUF): LongInt: 0 now, the value given to
# kzr_longjmp when it jumps back.  The buffer holds r14..r31, r1, r2, the
# return address, CR and f14..f31.
	routine	kzr_setjmp
	std	14, 0(3)
	std	15, 8(3)
	std	16, 16(3)
	std	17, 24(3)
	std	18, 32(3)
	std	19, 40(3)
	std	20, 48(3)
	std	21, 56(3)
	std	22, 64(3)
	std	23, 72(3)
	std	24, 80(3)
	std	25, 88(3)
	std	26, 96(3)
	std	27, 104(3)
	std	28, 112(3)
	std	29, 120(3)
	std	30, 128(3)
	std	31, 136(3)
	std	1, 144(3)
	std	2, 152(3)
	mflr	0
	std	0, 160(3)
	mfcr	0
	std	0, 168(3)
	stfd	14, 176(3)
	stfd	15, 184(3)
	stfd	16, 192(3)
	stfd	17, 200(3)
	stfd	18, 208(3)
	stfd	19, 216(3)
	stfd	20, 224(3)
	stfd	21, 232(3)
	stfd	22, 240(3)
	stfd	23, 248(3)
	stfd	24, 256(3)
	stfd	25, 264(3)
	stfd	26, 272(3)
	stfd	27, 280(3)
	stfd	28, 288(3)
	stfd	29, 296(3)
	stfd	30, 304(3)
	stfd	31, 312(3)
	li	3, 0
	blr
	.size	kzr_setjmp, .-kzr_setjmp

# kzr_longjmp(var buf: JMP_BUF; value: SizeInt): back to the kzr_setjmp
# of buf, which then answers value (1 when value is 0).
	routine	kzr_longjmp
	ld	14, 0(3)
	ld	15, 8(3)
	ld	16, 16(3)
	ld	17, 24(3)
	ld	18, 32(3)
	ld	19, 40(3)
	ld	20, 48(3)
	ld	21, 56(3)
	ld	22, 64(3)
	ld	23, 72(3)
	ld	24, 80(3)
	ld	25, 88(3)
	ld	26, 96(3)
	ld	27, 104(3)
	ld	28, 112(3)
	ld	29, 120(3)
	ld	30, 128(3)
	ld	31, 136(3)
	ld	1, 144(3)
	ld	2, 152(3)
	ld	0, 160(3)
	mtlr	0
	ld	0, 168(3)
	mtcrf	0x38, 0			# CR2, CR3 and CR4 are kept across calls
	lfd	14, 176(3)
	lfd	15, 184(3)
	lfd	16, 192(3)
	lfd	17, 200(3)
	lfd	18, 208(3)
	lfd	19, 216(3)
	lfd	20, 224(3)
	lfd	21, 232(3)
	lfd	22, 240(3)
	lfd	23, 248(3)
	lfd	24, 256(3)
	lfd	25, 264(3)
	lfd	26, 272(3)
	lfd	27, 280(3)
	lfd	28, 288(3)
	lfd	29, 296(3)
	lfd	30, 304(3)
	lfd	31, 312(3)
	mr	3, 4
	cmpdi	3, 0
	bnelr
	li	3, 1
	blr
	.size	kzr_longjmp, .-kzr_longjmp

# The checks' entries (and those of abstract methods and nil objects,
# 211 and 210): each passes its error number and the address of the
# code that reached it (the return address) to kzr_runerror_at, which
# does not return.
	.macro	check_entry name, code
	routine	\name
	li	3, \code
	mflr	4
	b	kzr_runerror_at
	.size	\name, .-\name
	.endm
	check_entry	KZR_OVERFLOW, 215
	check_entry	KZR_DIVBYZERO, 200
	check_entry	kzr_rangeerror, 201
	check_entry	KZR_ABSTRACTERROR, 211
	check_entry	KZR_OBJECTERROR, 210

# KZR_EMPTYMETHOD: the body of every empty method whose table slot the
# compiler fills with it.
	routine	KZR_EMPTYMETHOD
	blr
	.size	KZR_EMPTYMETHOD, .-KZR_EMPTYMETHOD

# kzr_signal_entry: the handler of the signals that faults raise (on its
# own stack, with the signal in r3, its information in r4 and the context
# in r5; the kernel gives the handler's address in r12): passes the
# signal, the code address of the fault and the faulting data address to
# kzr_signal_error, which does not return, with the stack pointer (r1,
# the frame) of the code that faulted.  The information's data address
# lies at 16, the context's saved pc (the 33rd general register of its
# machine context) at 488 and its r1 at 240.
	.type	kzr_signal_entry, @function
kzr_signal_entry:
	addis	2, 12, (.TOC.-kzr_signal_entry)@ha
	addi	2, 2, (.TOC.-kzr_signal_entry)@l
	.localentry	kzr_signal_entry, .-kzr_signal_entry
	ld	6, 16(4)
	ld	4, 488(5)
	mr	7, 5
	mr	5, 6
	ld	6, 240(7)
	b	kzr_signal_error
	.size	kzr_signal_entry, .-kzr_signal_entry
	routine	kzr_signal_entry_address
	address	3, kzr_signal_entry
	blr
	.size	kzr_signal_entry_address, .-kzr_signal_entry_address

# KZR_HANDLEERROR(code: LongInt): run-time error code at the caller.
	routine	KZR_HANDLEERROR
	extsw	3, 3
	mflr	4
	b	kzr_runerror_at
	.size	KZR_HANDLEERROR, .-KZR_HANDLEERROR

# kzr_current_frame: the stack pointer (the frame) of the routine that
# calls it.
	routine	kzr_current_frame
	mr	3, 1
	blr
	.size	kzr_current_frame, .-kzr_current_frame

# kzr_caller_address: the return address of the routine that calls it,
# for run-time errors raised from Pascal (RunError, the I/O check): that
# routine saved it in its caller's frame, 16 bytes above the back chain.
	routine	kzr_caller_address
	ld	3, 0(1)
	ld	3, 16(3)
	blr
	.size	kzr_caller_address, .-kzr_caller_address

# kzr_call_method1(code, self, arg): calls the method at code with self
# and one argument, as the message dispatch calls handlers.
	routine	kzr_call_method1
	mr	12, 3
	mtctr	12
	mr	3, 4
	mr	4, 5
	bctr
	.size	kzr_call_method1, .-kzr_call_method1
	.section .note.GNU-stack,"",%progbits
