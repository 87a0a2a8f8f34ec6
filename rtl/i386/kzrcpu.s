# The system unit's i386 routines that cannot be written in Pascal: the
# system-call entry, raw loads and stores, calls through code addresses,
# block moves and fills, set-jump and long-jump, the entries of the
# run-time checks, which pass the address of the failing code on, the
# floating-point set-up, the fault handler's entry and the routines that
# position-independent code finds its own address with.
#
# Every routine follows the default convention: the first three ordinal
# and pointer parameters in eax, edx and ecx, the others on the stack,
# pushed from the first to the last and removed by the callee; ebx, esi,
# edi and ebp are preserved.
	.text

# kzr_syscall(nr, a1, a2, a3, a4, a5, a6): the kernel's result (negative
# errno on failure).  The kernel takes a1..a6 in ebx, ecx, edx, esi, edi
# and ebp; a3..a6 come on the stack (a6 nearest).
	.globl	kzr_syscall
	.type	kzr_syscall, @function
kzr_syscall:
	pushl	%ebp
	pushl	%edi
	pushl	%esi
	pushl	%ebx
	movl	%edx, %ebx
	movl	32(%esp), %edx
	movl	28(%esp), %esi
	movl	24(%esp), %edi
	movl	20(%esp), %ebp
	int	$0x80
	popl	%ebx
	popl	%esi
	popl	%edi
	popl	%ebp
	ret	$16
	.size	kzr_syscall, .-kzr_syscall

# kzr_address_of(const x): Pointer: the address of its untyped argument.
	.globl	kzr_address_of
	.type	kzr_address_of, @function
kzr_address_of:
	ret
	.size	kzr_address_of, .-kzr_address_of

# kzr_load_ptr(p): PtrUInt; kzr_store_ptr(p, v); kzr_load_byte(p): Byte;
# kzr_store_byte(p, v); kzr_load_long(p): LongInt; kzr_store_long(p, v).
	.globl	kzr_load_ptr
	.type	kzr_load_ptr, @function
	.globl	kzr_load_long
	.type	kzr_load_long, @function
kzr_load_ptr:
kzr_load_long:
	movl	(%eax), %eax
	ret
	.size	kzr_load_ptr, .-kzr_load_ptr
	.size	kzr_load_long, .-kzr_load_long
	.globl	kzr_store_ptr
	.type	kzr_store_ptr, @function
	.globl	kzr_store_long
	.type	kzr_store_long, @function
kzr_store_ptr:
kzr_store_long:
	movl	%edx, (%eax)
	ret
	.size	kzr_store_ptr, .-kzr_store_ptr
	.size	kzr_store_long, .-kzr_store_long
	.globl	kzr_load_byte
	.type	kzr_load_byte, @function
kzr_load_byte:
	movzbl	(%eax), %eax
	ret
	.size	kzr_load_byte, .-kzr_load_byte
	.globl	kzr_store_byte
	.type	kzr_store_byte, @function
kzr_store_byte:
	movb	%dl, (%eax)
	ret
	.size	kzr_store_byte, .-kzr_store_byte

# kzr_call_address(p): calls the parameterless routine at p.
	.globl	kzr_call_address
	.type	kzr_call_address, @function
kzr_call_address:
	jmp	*%eax
	.size	kzr_call_address, .-kzr_call_address

# kzr_initfinal_table: Pointer: the program's unit table, nil when the
# program has none.
	.weak	INITFINAL
	.globl	kzr_initfinal_table
	.type	kzr_initfinal_table, @function
kzr_initfinal_table:
	movl	$INITFINAL, %eax
	ret
	.size	kzr_initfinal_table, .-kzr_initfinal_table

# KZR_MOVE(const source; var dest; count: SizeInt): copies count bytes,
# overlapping blocks included; nothing for count <= 0.
	.globl	KZR_MOVE
	.type	KZR_MOVE, @function
KZR_MOVE:
	testl	%ecx, %ecx
	jle	9f
	cmpl	%eax, %edx
	je	9f
	pushl	%esi
	pushl	%edi
	movl	%eax, %esi
	movl	%edx, %edi
	jb	1f			# destination below the source: forwards
	leal	(%esi,%ecx), %eax
	cmpl	%edi, %eax
	jbe	1f			# destination behind the source: forwards
	leal	-1(%esi,%ecx), %esi	# destination inside the source: backwards
	leal	-1(%edi,%ecx), %edi
	std
	rep movsb
	cld
	jmp	8f
1:	movl	%ecx, %eax
	shrl	$2, %ecx
	rep movsl
	movl	%eax, %ecx
	andl	$3, %ecx
	rep movsb
8:	popl	%edi
	popl	%esi
9:	ret
	.size	KZR_MOVE, .-KZR_MOVE

# KZR_FILLCHAR(var dest; count: SizeInt; value: Byte): count copies of
# the byte; nothing for count <= 0.  kzr_zeromem(p, size) clears.
	.globl	kzr_zeromem
	.type	kzr_zeromem, @function
kzr_zeromem:
	xorl	%ecx, %ecx
	.globl	KZR_FILLCHAR
	.type	KZR_FILLCHAR, @function
KZR_FILLCHAR:
	testl	%edx, %edx
	jle	9f
	pushl	%edi
	movl	%eax, %edi
	movzbl	%cl, %eax
	imull	$0x01010101, %eax, %eax
	movl	%edx, %ecx
	shrl	$2, %ecx
	rep stosl
	movl	%edx, %ecx
	andl	$3, %ecx
	rep stosb
	popl	%edi
9:	ret
	.size	KZR_FILLCHAR, .-KZR_FILLCHAR
	.size	kzr_zeromem, .-kzr_zeromem

# kzr_setjmp(var buf: JMP_BUF): LongInt: 0 now, the value given to
# kzr_longjmp when it jumps back.  The buffer holds ebx, esi, edi, ebp,
# the stack pointer after the return and the return address.
	.globl	kzr_setjmp
	.type	kzr_setjmp, @function
kzr_setjmp:
	movl	%ebx, 0(%eax)
	movl	%esi, 4(%eax)
	movl	%edi, 8(%eax)
	movl	%ebp, 12(%eax)
	leal	4(%esp), %ecx
	movl	%ecx, 16(%eax)
	movl	(%esp), %ecx
	movl	%ecx, 20(%eax)
	xorl	%eax, %eax
	ret
	.size	kzr_setjmp, .-kzr_setjmp

# kzr_longjmp(var buf: JMP_BUF; value: SizeInt): back to the kzr_setjmp
# of buf, which then answers value (1 when value is 0).
	.globl	kzr_longjmp
	.type	kzr_longjmp, @function
kzr_longjmp:
	movl	0(%eax), %ebx
	movl	4(%eax), %esi
	movl	8(%eax), %edi
	movl	12(%eax), %ebp
	movl	16(%eax), %esp
	movl	20(%eax), %ecx
	movl	%edx, %eax
	testl	%eax, %eax
	jnz	1f
	incl	%eax
1:	jmp	*%ecx
	.size	kzr_longjmp, .-kzr_longjmp

# The checks' entries (and those of abstract methods and nil objects,
# 211 and 210): each passes its error number and the address of the
# code that reached it (the return address) to kzr_runerror_at, which
# does not return.
	.macro	check_entry name, number
	.globl	\name
	.type	\name, @function
\name:
	movl	$\number, %eax
	movl	(%esp), %edx
	jmp	kzr_runerror_at
	.size	\name, .-\name
	.endm
	check_entry KZR_OVERFLOW, 215
	check_entry KZR_DIVBYZERO, 200
	check_entry kzr_rangeerror, 201
	check_entry KZR_ABSTRACTERROR, 211
	check_entry KZR_OBJECTERROR, 210

# KZR_THROWFPUEXCEPTION: the error of the first pending exception of the
# x87 unit or the vector unit: invalid operation 207, division by zero
# 200, overflow 205.  Both status words are cleared, so that a handler that
# goes on does not meet the same exception again.
	.globl	KZR_THROWFPUEXCEPTION
	.type	KZR_THROWFPUEXCEPTION, @function
KZR_THROWFPUEXCEPTION:
	fnstsw	%ax
	fnclex
	movzwl	%ax, %ecx
	cmpb	$0, kzr_has_sse
	je	1f
	subl	$4, %esp
	stmxcsr	(%esp)
	orl	(%esp), %ecx
	andl	$~0x3f, (%esp)
	ldmxcsr	(%esp)
	addl	$4, %esp
1:	movl	$207, %eax
	testl	$1, %ecx
	jnz	2f
	movl	$200, %eax
	testl	$4, %ecx
	jnz	2f
	movl	$205, %eax
2:	movl	(%esp), %edx
	jmp	kzr_runerror_at
	.size	KZR_THROWFPUEXCEPTION, .-KZR_THROWFPUEXCEPTION

# KZR_EMPTYMETHOD: the body of every empty method whose table slot the
# compiler fills with it (its parameters fit in registers: it removes
# none from the stack).
	.globl	KZR_EMPTYMETHOD
	.type	KZR_EMPTYMETHOD, @function
KZR_EMPTYMETHOD:
	ret
	.size	KZR_EMPTYMETHOD, .-KZR_EMPTYMETHOD

# kzr_fpu_init: the floating-point state every program starts with, and
# the handler of a fault returns to.  The x87 unit computes with 64-bit
# mantissas, rounds to nearest and masks every exception; the vector unit
# (where the processor has one) rounds to nearest and masks every
# exception too.  As on the other processors, invalid operations, division
# by zero and overflow give NaNs and infinities rather than run-time
# errors: a program sees the same values on every processor.  Changes no
# register but the floating-point ones.
	.globl	kzr_fpu_init
	.type	kzr_fpu_init, @function
kzr_fpu_init:
	pushl	%eax
	pushl	%ebx
	pushl	%ecx
	pushl	%edx
	fninit
	fldcw	kzr_x87_control
	# CPUID leaf 1, edx bit 25: the vector unit of SSE.
	pushfl
	popl	%eax
	movl	%eax, %ecx
	xorl	$0x200000, %eax
	pushl	%eax
	popfl
	pushfl
	popl	%eax
	cmpl	%eax, %ecx
	je	1f			# no CPUID
	movl	$1, %eax
	cpuid
	testl	$0x2000000, %edx
	jz	1f
	movb	$1, kzr_has_sse
	ldmxcsr	kzr_mxcsr
1:	popl	%edx
	popl	%ecx
	popl	%ebx
	popl	%eax
	ret
	.size	kzr_fpu_init, .-kzr_fpu_init

# kzr_signal_entry: the handler of the signals that faults raise (on its
# own stack, with the signal information; called as handler(sig, info,
# context) with its arguments on the stack): restores the floating-point
# state, then passes the signal, the code address of the fault, the
# faulting data address and the frame pointer (ebp) of the code that
# faulted to kzr_signal_error, which does not return (the frame on the
# stack, so that it is called).  The context's eip, cr2 and ebp lie at
# 76, 104 and 44 in the kernel's i386 ucontext.
	.type	kzr_signal_entry, @function
kzr_signal_entry:
	call	kzr_fpu_init
	movl	4(%esp), %eax
	movl	12(%esp), %ecx
	movl	76(%ecx), %edx
	pushl	44(%ecx)
	movl	104(%ecx), %ecx
	call	kzr_signal_error
	.size	kzr_signal_entry, .-kzr_signal_entry
	.globl	kzr_signal_entry_address
	.type	kzr_signal_entry_address, @function
kzr_signal_entry_address:
	movl	$kzr_signal_entry, %eax
	ret
	.size	kzr_signal_entry_address, .-kzr_signal_entry_address

# KZR_HANDLEERROR(code: LongInt): run-time error code at the caller.
	.globl	KZR_HANDLEERROR
	.type	KZR_HANDLEERROR, @function
KZR_HANDLEERROR:
	movl	(%esp), %edx
	jmp	kzr_runerror_at
	.size	KZR_HANDLEERROR, .-KZR_HANDLEERROR

# kzr_current_frame: the frame pointer (ebp) of the routine that calls it.
	.globl	kzr_current_frame
	.type	kzr_current_frame, @function
kzr_current_frame:
	movl	%ebp, %eax
	ret
	.size	kzr_current_frame, .-kzr_current_frame

# kzr_caller_address: the return address of the routine that calls it,
# for run-time errors raised from Pascal (RunError, the I/O check).
	.globl	kzr_caller_address
	.type	kzr_caller_address, @function
kzr_caller_address:
	movl	4(%ebp), %eax
	ret
	.size	kzr_caller_address, .-kzr_caller_address

# kzr_call_method1(code, self, arg): calls the method at code with self
# and one argument, as the message dispatch calls handlers.
	.globl	kzr_call_method1
	.type	kzr_call_method1, @function
kzr_call_method1:
	xchgl	%eax, %edx		# eax self, edx code
	xchgl	%edx, %ecx		# edx arg, ecx code
	jmp	*%ecx
	.size	kzr_call_method1, .-kzr_call_method1

# kzr_geteipasebx, kzr_geteipasecx: the return address (the address of
# the instruction after the call) in ebx or ecx; no other register
# changes.  Position-independent code calls them to reach its global
# offset table; the library defines them, the compiler only calls them.
	.globl	kzr_geteipasebx
	.type	kzr_geteipasebx, @function
kzr_geteipasebx:
	movl	(%esp), %ebx
	ret
	.size	kzr_geteipasebx, .-kzr_geteipasebx
	.globl	kzr_geteipasecx
	.type	kzr_geteipasecx, @function
kzr_geteipasecx:
	movl	(%esp), %ecx
	ret
	.size	kzr_geteipasecx, .-kzr_geteipasecx

# The 64-bit divisions, remainders and products.  Their operands come on
# the stack (the divisor first, so that the dividend lies nearest); the
# result is in edx:eax.  A zero divisor is run-time error 200 at the
# caller: the entries test it before they divide (a fault in divl would
# name the helper's own address).
#
# divisor_zero_check: at an entry, with the divisor at 12(%esp); changes
# eax (no operand travels in it).
	.macro	divisor_zero_check
	movl	12(%esp), %eax
	orl	16(%esp), %eax
	jz	kzr_div64_by_zero
	.endm

# kzr_div64_by_zero (internal, jumped to from an entry): run-time error
# 200 at the entry's return address.
	.type	kzr_div64_by_zero, @function
kzr_div64_by_zero:
	movl	(%esp), %edx
	movl	$200, %eax
	jmp	kzr_runerror_at
	.size	kzr_div64_by_zero, .-kzr_div64_by_zero
#
# kzr_udivmod64 (internal; arguments on the stack, removed by the caller:
# dividend low, high, divisor low, high from 4(%esp)): the quotient in
# edx:eax, the remainder in ebx:ecx.
	.type	kzr_udivmod64, @function
kzr_udivmod64:
	pushl	%esi
	pushl	%edi
	movl	24(%esp), %ebx		# divisor high
	movl	20(%esp), %ecx		# divisor low
	testl	%ebx, %ebx
	jnz	2f
	movl	16(%esp), %eax		# a 32-bit divisor: two divl
	xorl	%edx, %edx
	divl	%ecx
	movl	%eax, %edi
	movl	12(%esp), %eax
	divl	%ecx
	movl	%edx, %ecx
	xorl	%ebx, %ebx
	movl	%edi, %edx
	jmp	9f
2:	movl	12(%esp), %eax		# bit by bit: the dividend shifts into
	movl	16(%esp), %edx		# the remainder (edi:esi) and the
	xorl	%esi, %esi		# quotient's bits into the dividend
	xorl	%edi, %edi
	movl	$64, %ecx
3:	shll	$1, %eax
	rcll	$1, %edx
	rcll	$1, %esi
	rcll	$1, %edi
	jc	4f			# above 2^64: larger than the divisor
	cmpl	24(%esp), %edi
	jb	5f
	ja	4f
	cmpl	20(%esp), %esi
	jb	5f
4:	subl	20(%esp), %esi
	sbbl	24(%esp), %edi
	orl	$1, %eax
5:	decl	%ecx
	jnz	3b
	movl	%esi, %ecx
	movl	%edi, %ebx
9:	popl	%edi
	popl	%esi
	ret
	.size	kzr_udivmod64, .-kzr_udivmod64

# magnitude: edx:eax made its absolute value.
	.macro	magnitude
	testl	%edx, %edx
	jns	1f
	negl	%eax
	adcl	$0, %edx
	negl	%edx
1:
	.endm
# negate_if_sign reg: edx:eax negated when reg is negative.
	.macro	negate_if_sign reg
	testl	\reg, \reg
	jns	1f
	negl	%eax
	adcl	$0, %edx
	negl	%edx
1:
	.endm

	.globl	kzr_div_qword
	.type	kzr_div_qword, @function
kzr_div_qword:
	divisor_zero_check
	pushl	%ebx
	pushl	20(%esp)
	pushl	20(%esp)
	pushl	20(%esp)
	pushl	20(%esp)
	call	kzr_udivmod64
	addl	$16, %esp
	popl	%ebx
	ret	$16
	.size	kzr_div_qword, .-kzr_div_qword

	.globl	kzr_mod_qword
	.type	kzr_mod_qword, @function
kzr_mod_qword:
	divisor_zero_check
	pushl	%ebx
	pushl	20(%esp)
	pushl	20(%esp)
	pushl	20(%esp)
	pushl	20(%esp)
	call	kzr_udivmod64
	addl	$16, %esp
	movl	%ecx, %eax
	movl	%ebx, %edx
	popl	%ebx
	ret	$16
	.size	kzr_mod_qword, .-kzr_mod_qword

# The signed ones divide the magnitudes: the quotient is negative when the
# signs differ, the remainder takes the dividend's sign.
	.globl	kzr_div_int64
	.type	kzr_div_int64, @function
kzr_div_int64:
	divisor_zero_check
	pushl	%ebx
	pushl	%esi
	movl	16(%esp), %esi
	xorl	24(%esp), %esi
	movl	20(%esp), %eax
	movl	24(%esp), %edx
	magnitude
	pushl	%edx
	pushl	%eax
	movl	20(%esp), %eax
	movl	24(%esp), %edx
	magnitude
	pushl	%edx
	pushl	%eax
	call	kzr_udivmod64
	addl	$16, %esp
	negate_if_sign %esi
	popl	%esi
	popl	%ebx
	ret	$16
	.size	kzr_div_int64, .-kzr_div_int64

	.globl	kzr_mod_int64
	.type	kzr_mod_int64, @function
kzr_mod_int64:
	divisor_zero_check
	pushl	%ebx
	pushl	%esi
	movl	16(%esp), %esi
	movl	20(%esp), %eax
	movl	24(%esp), %edx
	magnitude
	pushl	%edx
	pushl	%eax
	movl	20(%esp), %eax
	movl	24(%esp), %edx
	magnitude
	pushl	%edx
	pushl	%eax
	call	kzr_udivmod64
	addl	$16, %esp
	movl	%ecx, %eax
	movl	%ebx, %edx
	negate_if_sign %esi
	popl	%esi
	popl	%ebx
	ret	$16
	.size	kzr_mod_int64, .-kzr_mod_int64

# The low 64 bits of a product are the same for signed and unsigned
# operands: f2 at 4(%esp), f1 at 12(%esp).
	.globl	kzr_mul_int64
	.type	kzr_mul_int64, @function
	.globl	kzr_mul_qword
	.type	kzr_mul_qword, @function
kzr_mul_int64:
kzr_mul_qword:
	movl	8(%esp), %ecx
	imull	12(%esp), %ecx
	movl	16(%esp), %eax
	imull	4(%esp), %eax
	addl	%eax, %ecx
	movl	4(%esp), %eax
	mull	12(%esp)
	addl	%ecx, %edx
	ret	$16
	.size	kzr_mul_int64, .-kzr_mul_int64
	.size	kzr_mul_qword, .-kzr_mul_qword

# The checked products: run-time error 215 at the caller when the product
# does not fit.  kzr_umul64_checked (internal): the unsigned product of f2
# at 12(%esp) and f1 at 20(%esp) (behind two words of the caller's: its
# saved ebx and its return address) in edx:eax, the carry flag set when it
# does not fit in 64 bits; changes ebx and ecx.
	.type	kzr_umul64_checked, @function
kzr_umul64_checked:
	movl	16(%esp), %eax		# f2 high
	movl	24(%esp), %ecx		# f1 high
	testl	%eax, %eax
	jz	1f
	testl	%ecx, %ecx
	jnz	8f			# both high halves: at least 2^64
	mull	20(%esp)		# f2 high * f1 low
	jc	9f
	movl	%eax, %ebx
	jmp	2f
1:	movl	%ecx, %eax
	mull	12(%esp)		# f1 high * f2 low
	jc	9f
	movl	%eax, %ebx
2:	movl	12(%esp), %eax
	mull	20(%esp)		# the low halves
	addl	%ebx, %edx
9:	ret
8:	stc
	ret
	.size	kzr_umul64_checked, .-kzr_umul64_checked

	.globl	kzr_mul_qword_checkoverflow
	.type	kzr_mul_qword_checkoverflow, @function
kzr_mul_qword_checkoverflow:
	pushl	%ebx
	call	kzr_umul64_checked
	popl	%ebx
	jc	1f
	ret	$16
1:	movl	$215, %eax
	movl	(%esp), %edx
	jmp	kzr_runerror_at
	.size	kzr_mul_qword_checkoverflow, .-kzr_mul_qword_checkoverflow

# The signed one multiplies the magnitudes: a positive product fits below
# 2^63, a negative one up to 2^63.
	.globl	kzr_mul_int64_checkoverflow
	.type	kzr_mul_int64_checkoverflow, @function
kzr_mul_int64_checkoverflow:
	pushl	%ebx
	pushl	%esi
	movl	16(%esp), %esi		# the product's sign: f2 high xor f1 high
	xorl	24(%esp), %esi
	movl	20(%esp), %eax		# f1's magnitude
	movl	24(%esp), %edx
	magnitude
	pushl	%edx
	pushl	%eax
	movl	20(%esp), %eax		# f2's magnitude
	movl	24(%esp), %edx
	magnitude
	pushl	%edx
	pushl	%eax
	subl	$8, %esp		# the two words kzr_umul64_checked skips
	call	kzr_umul64_checked
	leal	24(%esp), %esp
	jc	8f
	testl	%esi, %esi
	js	1f
	testl	%edx, %edx
	js	8f
	jmp	9f
1:	cmpl	$0x80000000, %edx
	ja	8f
	jb	2f
	testl	%eax, %eax
	jnz	8f
2:	negl	%eax
	adcl	$0, %edx
	negl	%edx
9:	popl	%esi
	popl	%ebx
	ret	$16
8:	popl	%esi
	popl	%ebx
	movl	$215, %eax
	movl	(%esp), %edx
	jmp	kzr_runerror_at
	.size	kzr_mul_int64_checkoverflow, .-kzr_mul_int64_checkoverflow

	.section .rodata
kzr_x87_control:
	.short	0x037f			# all masked, 64-bit mantissa, to nearest
	.balign	4
kzr_mxcsr:
	.long	0x1f80			# all masked, to nearest
# The sign-clearing masks of Abs in vector registers, 16 bytes each and
# 16-aligned.
	.balign	16
	.globl	KZR_ABSMASK_SINGLE
	.type	KZR_ABSMASK_SINGLE, @object
KZR_ABSMASK_SINGLE:
	.long	0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff
	.size	KZR_ABSMASK_SINGLE, 16
	.globl	KZR_ABSMASK_DOUBLE
	.type	KZR_ABSMASK_DOUBLE, @object
KZR_ABSMASK_DOUBLE:
	.long	0xffffffff, 0x7fffffff, 0xffffffff, 0x7fffffff
	.size	KZR_ABSMASK_DOUBLE, 16

	.data
kzr_has_sse:
	.byte	0
	.section .note.GNU-stack,"",%progbits
