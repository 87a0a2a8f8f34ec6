// The run tests' helper routines, linked into each program with {$L}: output
// of integers, characters and bytes on standard output, the process exit,
// integer arithmetic and comparisons, the walk over an array of const, a
// thread-variable relocation handler the program can install, and the
// run-time checks (overflow, division by zero, ranges and indexes) that end
// the process with their error number.  Each follows the platform's
// procedure-call standard.
	.text

// print_int(v: Int64): v in decimal and a newline.
	.globl	print_int
	.type	print_int, %function
print_int:
	stp	x29, x30, [sp, #-48]!
	mov	x29, sp
	add	x2, sp, #47		// the digits are written backwards from here
	mov	w3, #10
	strb	w3, [x2]		// newline
	mov	x4, x0
	cmp	x0, #0
	cneg	x0, x0, lt
1:	udiv	x5, x0, x3
	msub	x6, x5, x3, x0
	add	w6, w6, #'0'
	sub	x2, x2, #1
	strb	w6, [x2]
	mov	x0, x5
	cbnz	x0, 1b
	cmp	x4, #0
	b.ge	2f
	mov	w6, #'-'
	sub	x2, x2, #1
	strb	w6, [x2]
2:	add	x3, sp, #48
	sub	x3, x3, x2		// length
	mov	x1, x2
	mov	x2, x3
	mov	x0, #1
	mov	x8, #64
	svc	#0
	ldp	x29, x30, [sp], #48
	ret
	.size	print_int, .-print_int

// print_part(v: Int64): v in decimal and a blank, to build a line of
// several values.
	.globl	print_part
	.type	print_part, %function
print_part:
	stp	x29, x30, [sp, #-48]!
	mov	x29, sp
	add	x2, sp, #47		// the digits are written backwards from here
	mov	w3, #' '
	strb	w3, [x2]		// blank
	mov	w3, #10
	mov	x4, x0
	cmp	x0, #0
	cneg	x0, x0, lt
1:	udiv	x5, x0, x3
	msub	x6, x5, x3, x0
	add	w6, w6, #'0'
	sub	x2, x2, #1
	strb	w6, [x2]
	mov	x0, x5
	cbnz	x0, 1b
	cmp	x4, #0
	b.ge	2f
	mov	w6, #'-'
	sub	x2, x2, #1
	strb	w6, [x2]
2:	add	x3, sp, #48
	sub	x3, x3, x2		// length
	mov	x1, x2
	mov	x2, x3
	mov	x0, #1
	mov	x8, #64
	svc	#0
	ldp	x29, x30, [sp], #48
	ret
	.size	print_part, .-print_part

// print_char(c: Char): the character alone.
	.globl	print_char
	.type	print_char, %function
print_char:
	sub	sp, sp, #16
	strb	w0, [sp]
	mov	x1, sp
	mov	x2, #1
	mov	x0, #1
	mov	x8, #64
	svc	#0
	add	sp, sp, #16
	ret
	.size	print_char, .-print_char

// print_double(d: Double): d * 1000 truncated, as print_int shows it.
	.globl	print_double
	.type	print_double, %function
print_double:
	mov	x0, #1000
	scvtf	d1, x0
	fmul	d0, d0, d1
	fcvtzs	x0, d0
	b	print_int
	.size	print_double, .-print_double

// print_bytes(const buf; size: Int64): the bytes in decimal, each behind a
// blank, and a newline.
	.globl	print_bytes
	.type	print_bytes, %function
print_bytes:
	stp	x29, x30, [sp, #-32]!
	mov	x29, sp
	stp	x19, x20, [sp, #16]
	mov	x19, x0
	mov	x20, x1
1:	cbz	x20, 2f
	mov	w0, #' '
	bl	print_char
	ldrb	w0, [x19], #1
	bl	print_number
	sub	x20, x20, #1
	b	1b
2:	mov	w0, #10
	bl	print_char
	ldp	x19, x20, [sp, #16]
	ldp	x29, x30, [sp], #32
	ret
	.size	print_bytes, .-print_bytes

// A non-negative number below 1000 without a newline.
	.type	print_number, %function
print_number:
	stp	x29, x30, [sp, #-32]!
	mov	x29, sp
	stp	x19, x20, [sp, #16]
	mov	x19, x0
	mov	x20, #100
1:	cmp	x20, #1
	b.eq	3f
	cmp	x19, x20
	b.ge	3f
	mov	x0, #10
	udiv	x20, x20, x0
	b	1b
3:	udiv	x0, x19, x20
	msub	x19, x0, x20, x19
	add	w0, w0, #'0'
	bl	print_char
	mov	x0, #10
	udiv	x20, x20, x0
	cbnz	x20, 3b
	ldp	x19, x20, [sp, #16]
	ldp	x29, x30, [sp], #32
	ret
	.size	print_number, .-print_number

// fill_bytes(var buf; size, first: Int64): buf[i] := first + i.
	.globl	fill_bytes
	.type	fill_bytes, %function
fill_bytes:
1:	cbz	x1, 2f
	strb	w2, [x0], #1
	add	x2, x2, #1
	sub	x1, x1, #1
	b	1b
2:	ret
	.size	fill_bytes, .-fill_bytes

// exit_with(code: LongInt): ends the process with that status.
	.globl	exit_with
	.type	exit_with, %function
exit_with:
	mov	x8, #93
	svc	#0
	.size	exit_with, .-exit_with

// add(a, b: Int64): Int64; sub(a, b: Int64): Int64; less(a, b: Int64): Boolean
// (a < b); at_least(a, b: Int64): Boolean (a >= b).
	.globl	add
	.type	add, %function
add:
	add	x0, x0, x1
	ret
	.size	add, .-add
	.globl	sub
	.type	sub, %function
sub:
	sub	x0, x0, x1
	ret
	.size	sub, .-sub
	.globl	less
	.type	less, %function
less:
	cmp	x0, x1
	cset	w0, lt
	ret
	.size	less, .-less
	.globl	at_least
	.type	at_least, %function
at_least:
	cmp	x0, x1
	cset	w0, ge
	ret
	.size	at_least, .-at_least

// print_tags(const args: array of const): per element its tag and value on
// one line: integers and characters in decimal, pointers 0 or 1 (nil or
// not), short strings their text.
	.globl	print_tags
	.type	print_tags, %function
print_tags:
	stp	x29, x30, [sp, #-32]!
	mov	x29, sp
	stp	x19, x20, [sp, #16]
	mov	x19, x0			// the first element
	add	x20, x1, #1		// high + 1 elements of 16 bytes
1:	cbz	x20, 9f
	ldr	x0, [x19]
	bl	print_number
	mov	w0, #' '
	bl	print_char
	ldr	x0, [x19]
	cmp	x0, #0
	b.eq	2f
	cmp	x0, #2
	b.eq	3f
	cmp	x0, #5
	b.eq	4f
	cmp	x0, #4
	b.eq	5f
	b	8f
2:	ldrsw	x0, [x19, #8]
	bl	print_int
	b	7f
3:	ldrb	w0, [x19, #8]
	bl	print_char
	b	8f
4:	ldr	x0, [x19, #8]
	cmp	x0, #0
	cset	x0, ne
	bl	print_int
	b	7f
5:	ldr	x1, [x19, #8]
	ldrb	w2, [x1], #1
	mov	x0, #1
	mov	x8, #64
	svc	#0
8:	mov	w0, #10
	bl	print_char
7:	add	x19, x19, #16
	sub	x20, x20, #1
	b	1b
9:	ldp	x19, x20, [sp, #16]
	ldp	x29, x30, [sp], #32
	ret
	.size	print_tags, .-print_tags

// The relocation handler: every thread variable lives in `relocated`; the
// last index asked for is kept in `relocated_index`.
	.type	relocate, %function
relocate:
	adrp	x1, relocated_index
	str	w0, [x1, :lo12:relocated_index]
	adrp	x0, relocated
	add	x0, x0, :lo12:relocated
	ret
	.size	relocate, .-relocate

// install_relocation / remove_relocation: KZR_THREADVAR_RELOCATE set to the
// handler, or back to nil.
	.globl	install_relocation
	.type	install_relocation, %function
install_relocation:
	adrp	x0, relocate
	add	x0, x0, :lo12:relocate
	adrp	x1, KZR_THREADVAR_RELOCATE
	str	x0, [x1, :lo12:KZR_THREADVAR_RELOCATE]
	ret
	.size	install_relocation, .-install_relocation
	.globl	remove_relocation
	.type	remove_relocation, %function
remove_relocation:
	adrp	x1, KZR_THREADVAR_RELOCATE
	str	xzr, [x1, :lo12:KZR_THREADVAR_RELOCATE]
	ret
	.size	remove_relocation, .-remove_relocation

// print_relocated: the 64-bit value the handler's storage holds.
	.globl	print_relocated
	.type	print_relocated, %function
print_relocated:
	adrp	x0, relocated
	ldr	x0, [x0, :lo12:relocated]
	b	print_int
	.size	print_relocated, .-print_relocated

// The run-time checks the code reports to: each ends the process with the
// run-time error's number as its status (overflow 215, division by zero
// 200, range 201), so that a test sees which check fired and that nothing
// ran after it.
	.globl	KZR_OVERFLOW
	.type	KZR_OVERFLOW, %function
KZR_OVERFLOW:
	mov	x0, #215
	b	exit_with
	.size	KZR_OVERFLOW, .-KZR_OVERFLOW
	.globl	KZR_DIVBYZERO
	.type	KZR_DIVBYZERO, %function
KZR_DIVBYZERO:
	mov	x0, #200
	b	exit_with
	.size	KZR_DIVBYZERO, .-KZR_DIVBYZERO
	.globl	kzr_rangeerror
	.type	kzr_rangeerror, %function
kzr_rangeerror:
	mov	x0, #201
	b	exit_with
	.size	kzr_rangeerror, .-kzr_rangeerror

// The index checks of dynamic arrays and reference-counted strings: each
// returns when the index names an element (0 to the high index stored
// below a dynamic array's elements; 1 to the character count stored below
// a string's characters), and otherwise ends the process with status 201.
// The array or string comes first, the index second.
	.globl	kzr_dynarray_rangecheck
	.type	kzr_dynarray_rangecheck, %function
kzr_dynarray_rangecheck:
	cbz	x0, 1f
	tbnz	x1, #63, 1f
	ldur	x2, [x0, #-8]
	cmp	x1, x2
	b.gt	1f
	ret
1:	mov	x0, #201
	b	exit_with
	.size	kzr_dynarray_rangecheck, .-kzr_dynarray_rangecheck
// Ansi, wide and unicode strings share the check: on this platform each
// keeps a pointer-sized character count just below its characters.
	.globl	kzr_ansistr_rangecheck
	.type	kzr_ansistr_rangecheck, %function
	.globl	kzr_widestr_rangecheck
	.type	kzr_widestr_rangecheck, %function
	.globl	kzr_unicodestr_rangecheck
	.type	kzr_unicodestr_rangecheck, %function
kzr_ansistr_rangecheck:
kzr_widestr_rangecheck:
kzr_unicodestr_rangecheck:
	cbz	x0, 1f
	cmp	x1, #1
	b.lt	1f
	ldur	x2, [x0, #-8]
	cmp	x1, x2
	b.gt	1f
	ret
1:	mov	x0, #201
	b	exit_with
	.size	kzr_ansistr_rangecheck, .-kzr_ansistr_rangecheck

// The finalisations of the programs' managed variables at their end: a
// reference is let go (set to nil) without counting, other values stay.
	.globl	kzr_ansistr_decr_ref
	.type	kzr_ansistr_decr_ref, %function
	.globl	kzr_unicodestr_decr_ref
	.type	kzr_unicodestr_decr_ref, %function
	.globl	kzr_dynarray_clear
	.type	kzr_dynarray_clear, %function
kzr_ansistr_decr_ref:
kzr_unicodestr_decr_ref:
kzr_dynarray_clear:
	str	xzr, [x0]
	ret
	.size	kzr_ansistr_decr_ref, .-kzr_ansistr_decr_ref
	.globl	kzr_finalize
	.type	kzr_finalize, %function
kzr_finalize:
	ret
	.size	kzr_finalize, .-kzr_finalize

// frame_pointer: Pointer: the caller's frame pointer (x29 as the call
// finds it; this routine keeps no frame of its own).
	.globl	frame_pointer
	.type	frame_pointer, %function
frame_pointer:
	mov	x0, x29
	ret
	.size	frame_pointer, .-frame_pointer

// print_pchar(p: PChar): the text up to its terminating zero byte, in
// brackets, and a newline; "nil" for a nil pointer.
	.globl	print_pchar
	.type	print_pchar, %function
print_pchar:
	stp	x29, x30, [sp, #-32]!
	mov	x29, sp
	str	x19, [sp, #16]
	mov	x19, x0
	cbnz	x19, 1f
	mov	w0, #'n'
	bl	print_char
	mov	w0, #'i'
	bl	print_char
	mov	w0, #'l'
	bl	print_char
	b	3f
1:	mov	w0, #'['
	bl	print_char
2:	ldrb	w0, [x19], #1
	cbz	w0, 4f
	bl	print_char
	b	2b
4:	mov	w0, #']'
	bl	print_char
3:	mov	w0, #10
	bl	print_char
	ldr	x19, [sp, #16]
	ldp	x29, x30, [sp], #32
	ret
	.size	print_pchar, .-print_pchar

// is_empty_char(p: PChar): Boolean: whether p is the address of
// KZR_EMPTYCHAR.
	.globl	is_empty_char
	.type	is_empty_char, %function
is_empty_char:
	adrp	x1, KZR_EMPTYCHAR
	add	x1, x1, :lo12:KZR_EMPTYCHAR
	cmp	x0, x1
	cset	w0, eq
	ret
	.size	is_empty_char, .-is_empty_char

// print_method(const m): of a method pointer (code, data) two numbers on
// one line each: the code 1 when it is `target`, 0 when nil, else -1; the
// data 0 when nil, else 1.
	.globl	print_method
	.type	print_method, %function
print_method:
	stp	x29, x30, [sp, #-32]!
	mov	x29, sp
	str	x19, [sp, #16]
	mov	x19, x0
	ldr	x0, [x19]
	mov	x2, #0
	cbz	x0, 1f
	mov	x2, #-1
	adrp	x1, target
	add	x1, x1, :lo12:target
	cmp	x0, x1
	b.ne	1f
	mov	x2, #1
1:	mov	x0, x2
	bl	print_int
	ldr	x0, [x19, #8]
	cmp	x0, #0
	cset	x0, ne
	bl	print_int
	ldr	x19, [sp, #16]
	ldp	x29, x30, [sp], #32
	ret
	.size	print_method, .-print_method

// The routine whose address print_code_address recognises.
	.globl	target
	.type	target, %function
target:
	ret
	.size	target, .-target

// The empty text a nil string yields as a character pointer.
	.section .rodata
	.globl	KZR_EMPTYCHAR
	.type	KZR_EMPTYCHAR, %object
KZR_EMPTYCHAR:
	.byte	0
	.size	KZR_EMPTYCHAR, 1

	.bss
	.balign	8
relocated:
	.zero	16
relocated_index:
	.zero	8
	.section .note.GNU-stack,"",%progbits
