	.file "system.pas"
	.abiversion 2
	.set	r0,0
	.set	r1,1
	.set	r2,2
	.set	r3,3
	.set	r4,4
	.set	r5,5
	.set	r6,6
	.set	r7,7
	.set	r8,8
	.set	r9,9
	.set	r10,10
	.set	r11,11
	.set	r12,12
	.set	r13,13
	.set	r14,14
	.set	r15,15
	.set	r16,16
	.set	r17,17
	.set	r18,18
	.set	r19,19
	.set	r20,20
	.set	r21,21
	.set	r22,22
	.set	r23,23
	.set	r24,24
	.set	r25,25
	.set	r26,26
	.set	r27,27
	.set	r28,28
	.set	r29,29
	.set	r30,30
	.set	r31,31
	.set	f0,0
	.set	f1,1
	.set	f2,2
	.set	f3,3
	.set	f4,4
	.set	f5,5
	.set	f6,6
	.set	f7,7
	.set	f8,8
	.set	f9,9
	.set	f10,10
	.set	f11,11
	.set	f12,12
	.set	f13,13
	.set	f14,14
	.set	f15,15
	.set	f16,16
	.set	f17,17
	.set	f18,18
	.set	f19,19
	.set	f20,20
	.set	f21,21
	.set	f22,22
	.set	f23,23
	.set	f24,24
	.set	f25,25
	.set	f26,26
	.set	f27,27
	.set	f28,28
	.set	f29,29
	.set	f30,30
	.set	f31,31
# Begin asmlist al_procedures

.section .text.n_kzr_initializeunits
	.balign 8
.globl	kzr_initializeunits
	.type	kzr_initializeunits,@function
kzr_initializeunits:
	blr
.Le0:
	.size	kzr_initializeunits, .Le0 - kzr_initializeunits

.section .text.n_kzr_libinitializeunits
	.balign 8
.globl	kzr_libinitializeunits
	.type	kzr_libinitializeunits,@function
kzr_libinitializeunits:
	blr
.Le1:
	.size	kzr_libinitializeunits, .Le1 - kzr_libinitializeunits

.section .text.n_kzr_do_exit
	.balign 8
.globl	kzr_do_exit
	.type	kzr_do_exit,@function
kzr_do_exit:
	blr
.Le2:
	.size	kzr_do_exit, .Le2 - kzr_do_exit
# End asmlist al_procedures
# Begin asmlist al_globals

.section .bss
	.balign 8
	.globl KZR_THREADVAR_RELOCATE
	.type KZR_THREADVAR_RELOCATE,@object
	.size KZR_THREADVAR_RELOCATE,8
KZR_THREADVAR_RELOCATE:
	.zero 8
# End asmlist al_globals
# Begin asmlist al_rtti

.section .data.n_rtti_$system_$$_formal
	.balign 8
.globl	RTTI_$SYSTEM_$$_formal
	.type	RTTI_$SYSTEM_$$_formal,@object
RTTI_$SYSTEM_$$_formal:
	.byte	0,7
	.ascii	"$formal"
.Le3:
	.size	RTTI_$SYSTEM_$$_formal, .Le3 - RTTI_$SYSTEM_$$_formal

.section .data.n_rtti_$system_$$_typedformal
	.balign 8
.globl	RTTI_$SYSTEM_$$_typedformal
	.type	RTTI_$SYSTEM_$$_typedformal,@object
RTTI_$SYSTEM_$$_typedformal:
	.byte	0,12
	.ascii	"$typedformal"
.Le4:
	.size	RTTI_$SYSTEM_$$_typedformal, .Le4 - RTTI_$SYSTEM_$$_typedformal

.section .data.n_rtti_$system_$$_void
	.balign 8
.globl	RTTI_$SYSTEM_$$_void
	.type	RTTI_$SYSTEM_$$_void,@object
RTTI_$SYSTEM_$$_void:
	.byte	1,5
	.ascii	"$void"
	.byte	0,1,0,0,0,0,0,0,0
	.long	0,0
.Le5:
	.size	RTTI_$SYSTEM_$$_void, .Le5 - RTTI_$SYSTEM_$$_void

.section .data.n_rtti_$system_$$_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_POINTER
	.type	RTTI_$SYSTEM_$$_POINTER,@object
RTTI_$SYSTEM_$$_POINTER:
	.byte	29,7
	.ascii	"Pointer"
	.byte	0,0,0,0,0,0,0
	.quad	0
.Le6:
	.size	RTTI_$SYSTEM_$$_POINTER, .Le6 - RTTI_$SYSTEM_$$_POINTER

.section .data.n_rtti_$system_$$_byte
	.balign 8
.globl	RTTI_$SYSTEM_$$_BYTE
	.type	RTTI_$SYSTEM_$$_BYTE,@object
RTTI_$SYSTEM_$$_BYTE:
	.byte	1,4
	.ascii	"Byte"
	.byte	0,0,1,0,0,0,0,0,0,0
	.long	0,255
.Le7:
	.size	RTTI_$SYSTEM_$$_BYTE, .Le7 - RTTI_$SYSTEM_$$_BYTE

.section .data.n_rtti_$system_$$_shortint
	.balign 8
.globl	RTTI_$SYSTEM_$$_SHORTINT
	.type	RTTI_$SYSTEM_$$_SHORTINT,@object
RTTI_$SYSTEM_$$_SHORTINT:
	.byte	1,8
	.ascii	"ShortInt"
	.byte	0,0,0,0,0,0,0,0,0,0,0,0,0,0
	.long	-128,127
.Le8:
	.size	RTTI_$SYSTEM_$$_SHORTINT, .Le8 - RTTI_$SYSTEM_$$_SHORTINT

.section .data.n_rtti_$system_$$_word
	.balign 8
.globl	RTTI_$SYSTEM_$$_WORD
	.type	RTTI_$SYSTEM_$$_WORD,@object
RTTI_$SYSTEM_$$_WORD:
	.byte	1,4
	.ascii	"Word"
	.byte	0,0,3,0,0,0,0,0,0,0
	.long	0,65535
.Le9:
	.size	RTTI_$SYSTEM_$$_WORD, .Le9 - RTTI_$SYSTEM_$$_WORD

.section .data.n_rtti_$system_$$_smallint
	.balign 8
.globl	RTTI_$SYSTEM_$$_SMALLINT
	.type	RTTI_$SYSTEM_$$_SMALLINT,@object
RTTI_$SYSTEM_$$_SMALLINT:
	.byte	1,8
	.ascii	"SmallInt"
	.byte	0,0,0,0,0,0,2,0,0,0,0,0,0,0
	.long	-32768,32767
.Le10:
	.size	RTTI_$SYSTEM_$$_SMALLINT, .Le10 - RTTI_$SYSTEM_$$_SMALLINT

.section .data.n_rtti_$system_$$_longword
	.balign 8
.globl	RTTI_$SYSTEM_$$_LONGWORD
	.type	RTTI_$SYSTEM_$$_LONGWORD,@object
RTTI_$SYSTEM_$$_LONGWORD:
	.byte	1,8
	.ascii	"LongWord"
	.byte	0,0,0,0,0,0,5,0,0,0,0,0,0,0
	.long	0,-1
.Le11:
	.size	RTTI_$SYSTEM_$$_LONGWORD, .Le11 - RTTI_$SYSTEM_$$_LONGWORD

.section .data.n_rtti_$system_$$_longint
	.balign 8
.globl	RTTI_$SYSTEM_$$_LONGINT
	.type	RTTI_$SYSTEM_$$_LONGINT,@object
RTTI_$SYSTEM_$$_LONGINT:
	.byte	1,7
	.ascii	"LongInt"
	.byte	0,0,0,0,0,0,0,4,0,0,0,0,0,0,0
	.long	-2147483648,2147483647
.Le12:
	.size	RTTI_$SYSTEM_$$_LONGINT, .Le12 - RTTI_$SYSTEM_$$_LONGINT

.section .data.n_rtti_$system_$$_qword
	.balign 8
.globl	RTTI_$SYSTEM_$$_QWORD
	.type	RTTI_$SYSTEM_$$_QWORD,@object
RTTI_$SYSTEM_$$_QWORD:
	.byte	20,5
	.ascii	"QWord"
	.byte	0,7,0,0,0,0,0,0,0
	.quad	0,-1
.Le13:
	.size	RTTI_$SYSTEM_$$_QWORD, .Le13 - RTTI_$SYSTEM_$$_QWORD

.section .data.n_rtti_$system_$$_int64
	.balign 8
.globl	RTTI_$SYSTEM_$$_INT64
	.type	RTTI_$SYSTEM_$$_INT64,@object
RTTI_$SYSTEM_$$_INT64:
	.byte	19,5
	.ascii	"Int64"
	.byte	0,6,0,0,0,0,0,0,0
	.quad	-9223372036854775808,9223372036854775807
.Le14:
	.size	RTTI_$SYSTEM_$$_INT64, .Le14 - RTTI_$SYSTEM_$$_INT64

.section .data.n_rtti_$system_$$_uint128
	.balign 8
.globl	RTTI_$SYSTEM_$$_uint128
	.type	RTTI_$SYSTEM_$$_uint128,@object
RTTI_$SYSTEM_$$_uint128:
	.byte	1,8
	.ascii	"$uint128"
	.byte	0,0,0,0,0,0,1,0,0,0,0,0,0,0
	.long	0,0
.Le15:
	.size	RTTI_$SYSTEM_$$_uint128, .Le15 - RTTI_$SYSTEM_$$_uint128

.section .data.n_rtti_$system_$$_int128
	.balign 8
.globl	RTTI_$SYSTEM_$$_int128
	.type	RTTI_$SYSTEM_$$_int128,@object
RTTI_$SYSTEM_$$_int128:
	.byte	1,7
	.ascii	"$int128"
	.byte	0,0,0,0,0,0,0,1,0,0,0,0,0,0,0
	.long	0,0
.Le16:
	.size	RTTI_$SYSTEM_$$_int128, .Le16 - RTTI_$SYSTEM_$$_int128

.section .data.n_rtti_$system_$$_boolean
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN
	.type	RTTI_$SYSTEM_$$_BOOLEAN,@object
RTTI_$SYSTEM_$$_BOOLEAN:
	.byte	18,7
	.ascii	"Boolean"
	.byte	0,0,0,0,0,0,0,1,0,0,0,0,0,0,0
	.long	0,1
.Le17:
	.size	RTTI_$SYSTEM_$$_BOOLEAN, .Le17 - RTTI_$SYSTEM_$$_BOOLEAN

.section .data.n_rtti_$system_$$_boolean8
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN8
	.type	RTTI_$SYSTEM_$$_BOOLEAN8,@object
RTTI_$SYSTEM_$$_BOOLEAN8:
	.byte	18,8
	.ascii	"Boolean8"
	.byte	0,0,0,0,0,0,1,0,0,0,0,0,0,0
	.long	0,1
.Le18:
	.size	RTTI_$SYSTEM_$$_BOOLEAN8, .Le18 - RTTI_$SYSTEM_$$_BOOLEAN8

.section .data.n_rtti_$system_$$_boolean16
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN16
	.type	RTTI_$SYSTEM_$$_BOOLEAN16,@object
RTTI_$SYSTEM_$$_BOOLEAN16:
	.byte	18,9
	.ascii	"Boolean16"
	.byte	0,0,0,0,0,3,0,0,0,0,0,0,0
	.long	0,1
.Le19:
	.size	RTTI_$SYSTEM_$$_BOOLEAN16, .Le19 - RTTI_$SYSTEM_$$_BOOLEAN16

.section .data.n_rtti_$system_$$_boolean32
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN32
	.type	RTTI_$SYSTEM_$$_BOOLEAN32,@object
RTTI_$SYSTEM_$$_BOOLEAN32:
	.byte	18,9
	.ascii	"Boolean32"
	.byte	0,0,0,0,0,5,0,0,0,0,0,0,0
	.long	0,1
.Le20:
	.size	RTTI_$SYSTEM_$$_BOOLEAN32, .Le20 - RTTI_$SYSTEM_$$_BOOLEAN32

.section .data.n_rtti_$system_$$_boolean64
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN64
	.type	RTTI_$SYSTEM_$$_BOOLEAN64,@object
RTTI_$SYSTEM_$$_BOOLEAN64:
	.byte	18,9
	.ascii	"Boolean64"
	.byte	0,0,0,0,0,7,0,0,0,0,0,0,0
	.quad	0,1
.Le21:
	.size	RTTI_$SYSTEM_$$_BOOLEAN64, .Le21 - RTTI_$SYSTEM_$$_BOOLEAN64

.section .data.n_rtti_$system_$$_bytebool
	.balign 8
.globl	RTTI_$SYSTEM_$$_BYTEBOOL
	.type	RTTI_$SYSTEM_$$_BYTEBOOL,@object
RTTI_$SYSTEM_$$_BYTEBOOL:
	.byte	18,8
	.ascii	"ByteBool"
	.byte	0,0,0,0,0,0,0,0,0,0,0,0,0,0
	.long	-2147483648,2147483647
.Le22:
	.size	RTTI_$SYSTEM_$$_BYTEBOOL, .Le22 - RTTI_$SYSTEM_$$_BYTEBOOL

.section .data.n_rtti_$system_$$_wordbool
	.balign 8
.globl	RTTI_$SYSTEM_$$_WORDBOOL
	.type	RTTI_$SYSTEM_$$_WORDBOOL,@object
RTTI_$SYSTEM_$$_WORDBOOL:
	.byte	18,8
	.ascii	"WordBool"
	.byte	0,0,0,0,0,0,2,0,0,0,0,0,0,0
	.long	-2147483648,2147483647
.Le23:
	.size	RTTI_$SYSTEM_$$_WORDBOOL, .Le23 - RTTI_$SYSTEM_$$_WORDBOOL

.section .data.n_rtti_$system_$$_longbool
	.balign 8
.globl	RTTI_$SYSTEM_$$_LONGBOOL
	.type	RTTI_$SYSTEM_$$_LONGBOOL,@object
RTTI_$SYSTEM_$$_LONGBOOL:
	.byte	18,8
	.ascii	"LongBool"
	.byte	0,0,0,0,0,0,4,0,0,0,0,0,0,0
	.long	-2147483648,2147483647
.Le24:
	.size	RTTI_$SYSTEM_$$_LONGBOOL, .Le24 - RTTI_$SYSTEM_$$_LONGBOOL

.section .data.n_rtti_$system_$$_qwordbool
	.balign 8
.globl	RTTI_$SYSTEM_$$_QWORDBOOL
	.type	RTTI_$SYSTEM_$$_QWORDBOOL,@object
RTTI_$SYSTEM_$$_QWORDBOOL:
	.byte	18,9
	.ascii	"QWordBool"
	.byte	0,0,0,0,0,6,0,0,0,0,0,0,0
	.quad	-9223372036854775808,9223372036854775807
.Le25:
	.size	RTTI_$SYSTEM_$$_QWORDBOOL, .Le25 - RTTI_$SYSTEM_$$_QWORDBOOL

.section .data.n_rtti_$system_$$_char
	.balign 8
.globl	RTTI_$SYSTEM_$$_CHAR
	.type	RTTI_$SYSTEM_$$_CHAR,@object
RTTI_$SYSTEM_$$_CHAR:
	.byte	2,4
	.ascii	"Char"
	.byte	0,0,1,0,0,0,0,0,0,0
	.long	0,255
.Le26:
	.size	RTTI_$SYSTEM_$$_CHAR, .Le26 - RTTI_$SYSTEM_$$_CHAR

.section .data.n_rtti_$system_$$_widechar
	.balign 8
.globl	RTTI_$SYSTEM_$$_WIDECHAR
	.type	RTTI_$SYSTEM_$$_WIDECHAR,@object
RTTI_$SYSTEM_$$_WIDECHAR:
	.byte	17,8
	.ascii	"WideChar"
	.byte	0,0,0,0,0,0,3,0,0,0,0,0,0,0
	.long	0,65535
.Le27:
	.size	RTTI_$SYSTEM_$$_WIDECHAR, .Le27 - RTTI_$SYSTEM_$$_WIDECHAR

.section .data.n_rtti_$system_$$_shortstring
	.balign 8
.globl	RTTI_$SYSTEM_$$_SHORTSTRING
	.type	RTTI_$SYSTEM_$$_SHORTSTRING,@object
RTTI_$SYSTEM_$$_SHORTSTRING:
	.byte	7,11
	.ascii	"ShortString"
	.byte	255,0,0
.Le28:
	.size	RTTI_$SYSTEM_$$_SHORTSTRING, .Le28 - RTTI_$SYSTEM_$$_SHORTSTRING

.section .data.n_rtti_$system_$$_longstring
	.balign 8
.globl	RTTI_$SYSTEM_$$_longstring
	.type	RTTI_$SYSTEM_$$_longstring,@object
RTTI_$SYSTEM_$$_longstring:
	.byte	8,11
	.ascii	"$longstring"
	.byte	0,0,0
.Le29:
	.size	RTTI_$SYSTEM_$$_longstring, .Le29 - RTTI_$SYSTEM_$$_longstring

.section .data.n_rtti_$system_$$_ansistring
	.balign 8
.globl	RTTI_$SYSTEM_$$_ANSISTRING
	.type	RTTI_$SYSTEM_$$_ANSISTRING,@object
RTTI_$SYSTEM_$$_ANSISTRING:
	.byte	9,10
	.ascii	"AnsiString"
	.byte	0,0,0,0
	.short	0
	.byte	0,0,0,0,0,0
.Le30:
	.size	RTTI_$SYSTEM_$$_ANSISTRING, .Le30 - RTTI_$SYSTEM_$$_ANSISTRING

.section .data.n_rtti_$system_$$_widestring
	.balign 8
.globl	RTTI_$SYSTEM_$$_WIDESTRING
	.type	RTTI_$SYSTEM_$$_WIDESTRING,@object
RTTI_$SYSTEM_$$_WIDESTRING:
	.byte	24,10
	.ascii	"WideString"
	.byte	0,0,0,0
.Le31:
	.size	RTTI_$SYSTEM_$$_WIDESTRING, .Le31 - RTTI_$SYSTEM_$$_WIDESTRING

.section .data.n_rtti_$system_$$_unicodestring
	.balign 8
.globl	RTTI_$SYSTEM_$$_UNICODESTRING
	.type	RTTI_$SYSTEM_$$_UNICODESTRING,@object
RTTI_$SYSTEM_$$_UNICODESTRING:
	.byte	24,13
	.ascii	"UnicodeString"
	.byte	0
.Le32:
	.size	RTTI_$SYSTEM_$$_UNICODESTRING, .Le32 - RTTI_$SYSTEM_$$_UNICODESTRING

.section .data.n_rtti_$system_$$_openstring
	.balign 8
.globl	RTTI_$SYSTEM_$$_OPENSTRING
	.type	RTTI_$SYSTEM_$$_OPENSTRING,@object
RTTI_$SYSTEM_$$_OPENSTRING:
	.byte	7,10
	.ascii	"OpenString"
	.byte	0,0,0,0
.Le33:
	.size	RTTI_$SYSTEM_$$_OPENSTRING, .Le33 - RTTI_$SYSTEM_$$_OPENSTRING

.section .data.n_rtti_$system_$$_single
	.balign 8
.globl	RTTI_$SYSTEM_$$_SINGLE
	.type	RTTI_$SYSTEM_$$_SINGLE,@object
RTTI_$SYSTEM_$$_SINGLE:
	.byte	4,6
	.ascii	"Single"
	.byte	0,0,0,0,0,0,0,0
.Le34:
	.size	RTTI_$SYSTEM_$$_SINGLE, .Le34 - RTTI_$SYSTEM_$$_SINGLE

.section .data.n_rtti_$system_$$_double
	.balign 8
.globl	RTTI_$SYSTEM_$$_DOUBLE
	.type	RTTI_$SYSTEM_$$_DOUBLE,@object
RTTI_$SYSTEM_$$_DOUBLE:
	.byte	4,6
	.ascii	"Double"
	.byte	1,0,0,0,0,0,0,0
.Le35:
	.size	RTTI_$SYSTEM_$$_DOUBLE, .Le35 - RTTI_$SYSTEM_$$_DOUBLE

.section .data.n_rtti_$system_$$_s80real
	.balign 8
.globl	RTTI_$SYSTEM_$$_s80real
	.type	RTTI_$SYSTEM_$$_s80real,@object
RTTI_$SYSTEM_$$_s80real:
	.byte	4,8
	.ascii	"$s80real"
	.byte	0,0,0,0,0,0,2,0,0,0,0,0,0,0
.Le36:
	.size	RTTI_$SYSTEM_$$_s80real, .Le36 - RTTI_$SYSTEM_$$_s80real

.section .data.n_rtti_$system_$$_sc80real
	.balign 8
.globl	RTTI_$SYSTEM_$$_sc80real
	.type	RTTI_$SYSTEM_$$_sc80real,@object
RTTI_$SYSTEM_$$_sc80real:
	.byte	4,9
	.ascii	"$sc80real"
	.byte	0,0,0,0,0,2,0,0,0,0,0,0,0
.Le37:
	.size	RTTI_$SYSTEM_$$_sc80real, .Le37 - RTTI_$SYSTEM_$$_sc80real

.section .data.n_rtti_$system_$$_currency
	.balign 8
.globl	RTTI_$SYSTEM_$$_CURRENCY
	.type	RTTI_$SYSTEM_$$_CURRENCY,@object
RTTI_$SYSTEM_$$_CURRENCY:
	.byte	4,8
	.ascii	"Currency"
	.byte	0,0,0,0,0,0,4,0,0,0,0,0,0,0
.Le38:
	.size	RTTI_$SYSTEM_$$_CURRENCY, .Le38 - RTTI_$SYSTEM_$$_CURRENCY

.section .data.n_rtti_$system_$$_char_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_char_pointer
	.type	RTTI_$SYSTEM_$$_char_pointer,@object
RTTI_$SYSTEM_$$_char_pointer:
	.byte	29,13
	.ascii	"$char_pointer"
	.byte	0
	.quad	RTTI_$SYSTEM_$$_CHAR$indirect
.Le39:
	.size	RTTI_$SYSTEM_$$_char_pointer, .Le39 - RTTI_$SYSTEM_$$_char_pointer

.section .data.n_rtti_$system_$$_widechar_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_widechar_pointer
	.type	RTTI_$SYSTEM_$$_widechar_pointer,@object
RTTI_$SYSTEM_$$_widechar_pointer:
	.byte	29,17
	.ascii	"$widechar_pointer"
	.byte	0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_WIDECHAR$indirect
.Le40:
	.size	RTTI_$SYSTEM_$$_widechar_pointer, .Le40 - RTTI_$SYSTEM_$$_widechar_pointer

.section .data.n_rtti_$system_$$_parentfp_void_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_parentfp_void_pointer
	.type	RTTI_$SYSTEM_$$_parentfp_void_pointer,@object
RTTI_$SYSTEM_$$_parentfp_void_pointer:
	.byte	29,22
	.ascii	"$parentfp_void_pointer"
	.quad	0
.Le41:
	.size	RTTI_$SYSTEM_$$_parentfp_void_pointer, .Le41 - RTTI_$SYSTEM_$$_parentfp_void_pointer

.section .data.n_rtti_$system_$$_openchararray
	.balign 8
.globl	RTTI_$SYSTEM_$$_openchararray
	.type	RTTI_$SYSTEM_$$_openchararray,@object
RTTI_$SYSTEM_$$_openchararray:
	.byte	12,4
	.ascii	"Char"
	.byte	0,0
	.quad	0,0
	.quad	RTTI_$SYSTEM_$$_CHAR$indirect
	.byte	1,0,0,0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_INT64$indirect
.Le42:
	.size	RTTI_$SYSTEM_$$_openchararray, .Le42 - RTTI_$SYSTEM_$$_openchararray

.section .data.n_rtti_$system_$$_file
	.balign 8
.globl	RTTI_$SYSTEM_$$_file
	.type	RTTI_$SYSTEM_$$_file,@object
RTTI_$SYSTEM_$$_file:
	.byte	0,5
	.ascii	"$file"
.Le43:
	.size	RTTI_$SYSTEM_$$_file, .Le43 - RTTI_$SYSTEM_$$_file

.section .data.n_rtti_$system_$$_variant
	.balign 8
.globl	RTTI_$SYSTEM_$$_VARIANT
	.type	RTTI_$SYSTEM_$$_VARIANT,@object
RTTI_$SYSTEM_$$_VARIANT:
	.byte	11,7
	.ascii	"Variant"
	.byte	0,0,0,0,0,0,0
.Le44:
	.size	RTTI_$SYSTEM_$$_VARIANT, .Le44 - RTTI_$SYSTEM_$$_VARIANT

.section .data.n_rtti_$system_$$_olevariant
	.balign 8
.globl	RTTI_$SYSTEM_$$_OLEVARIANT
	.type	RTTI_$SYSTEM_$$_OLEVARIANT,@object
RTTI_$SYSTEM_$$_OLEVARIANT:
	.byte	11,10
	.ascii	"OleVariant"
	.byte	0,0,0,0
.Le45:
	.size	RTTI_$SYSTEM_$$_OLEVARIANT, .Le45 - RTTI_$SYSTEM_$$_OLEVARIANT

.section .data.n_rtti_$system_$$_text
	.balign 8
.globl	RTTI_$SYSTEM_$$_TEXT
	.type	RTTI_$SYSTEM_$$_TEXT,@object
RTTI_$SYSTEM_$$_TEXT:
	.byte	0,4
	.ascii	"Text"
.Le46:
	.size	RTTI_$SYSTEM_$$_TEXT, .Le46 - RTTI_$SYSTEM_$$_TEXT

.section .data.n_rtti_$system_$$_typedfile
	.balign 8
.globl	RTTI_$SYSTEM_$$_TYPEDFILE
	.type	RTTI_$SYSTEM_$$_TYPEDFILE,@object
RTTI_$SYSTEM_$$_TYPEDFILE:
	.byte	0,9
	.ascii	"TypedFile"
.Le47:
	.size	RTTI_$SYSTEM_$$_TYPEDFILE, .Le47 - RTTI_$SYSTEM_$$_TYPEDFILE

.section .data.n_init_$system_$$___vtbl_ptr_type
	.balign 8
.globl	INIT_$SYSTEM_$$___vtbl_ptr_type
	.type	INIT_$SYSTEM_$$___vtbl_ptr_type,@object
INIT_$SYSTEM_$$___vtbl_ptr_type:
	.byte	13,16
	.ascii	"$__vtbl_ptr_type"
	.byte	0,0,0,0,0,0
	.quad	0
	.long	40
	.byte	0,0,0,0
	.quad	0,0
	.long	0
	.byte	0,0,0,0
.Le48:
	.size	INIT_$SYSTEM_$$___vtbl_ptr_type, .Le48 - INIT_$SYSTEM_$$___vtbl_ptr_type

.section .data.n_rtti_$system_$$_pvmt
	.balign 8
.globl	RTTI_$SYSTEM_$$_pvmt
	.type	RTTI_$SYSTEM_$$_pvmt,@object
RTTI_$SYSTEM_$$_pvmt:
	.byte	29,5
	.ascii	"$pvmt"
	.byte	0
	.quad	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect
.Le49:
	.size	RTTI_$SYSTEM_$$_pvmt, .Le49 - RTTI_$SYSTEM_$$_pvmt

.section .data.n_rtti_$system_$$_def00000030
	.balign 8
.globl	RTTI_$SYSTEM_$$_def00000030
	.type	RTTI_$SYSTEM_$$_def00000030,@object
RTTI_$SYSTEM_$$_def00000030:
	.byte	29,0,0,0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_SHORTSTRING$indirect
.Le50:
	.size	RTTI_$SYSTEM_$$_def00000030, .Le50 - RTTI_$SYSTEM_$$_def00000030

.section .data.n_rtti_$system_$$_def00000031
	.balign 8
.globl	RTTI_$SYSTEM_$$_def00000031
	.type	RTTI_$SYSTEM_$$_def00000031,@object
RTTI_$SYSTEM_$$_def00000031:
	.byte	12,0,0,0,0,0,0,0
	.quad	8,1
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.byte	1,0,0,0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_LONGINT$indirect
.Le51:
	.size	RTTI_$SYSTEM_$$_def00000031, .Le51 - RTTI_$SYSTEM_$$_def00000031

.section .data.n_rtti_$system_$$___vtbl_ptr_type
	.balign 8
.globl	RTTI_$SYSTEM_$$___vtbl_ptr_type
	.type	RTTI_$SYSTEM_$$___vtbl_ptr_type,@object
RTTI_$SYSTEM_$$___vtbl_ptr_type:
	.byte	13,16
	.ascii	"$__vtbl_ptr_type"
	.byte	0,0,0,0,0,0
	.quad	INIT_$SYSTEM_$$___vtbl_ptr_type
	.long	40,5
	.quad	RTTI_$SYSTEM_$$_INT64$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_INT64$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_pvmt$indirect
	.quad	16
	.quad	RTTI_$SYSTEM_$$_def00000030$indirect
	.quad	24
	.quad	RTTI_$SYSTEM_$$_def00000031$indirect
	.quad	32
.Le52:
	.size	RTTI_$SYSTEM_$$___vtbl_ptr_type, .Le52 - RTTI_$SYSTEM_$$___vtbl_ptr_type

.section .data.n_rtti_$system_$$_vtblarray
	.balign 8
.globl	RTTI_$SYSTEM_$$_vtblarray
	.type	RTTI_$SYSTEM_$$_vtblarray,@object
RTTI_$SYSTEM_$$_vtblarray:
	.byte	12,10
	.ascii	"$vtblarray"
	.byte	0,0,0,0
	.quad	16,2
	.quad	RTTI_$SYSTEM_$$_pvmt$indirect
	.byte	1,0,0,0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_LONGINT$indirect
.Le53:
	.size	RTTI_$SYSTEM_$$_vtblarray, .Le53 - RTTI_$SYSTEM_$$_vtblarray

.section .data.n_init_$system_$$_methodpointer
	.balign 8
.globl	INIT_$SYSTEM_$$_methodpointer
	.type	INIT_$SYSTEM_$$_methodpointer,@object
INIT_$SYSTEM_$$_methodpointer:
	.byte	13,14
	.ascii	"$methodpointer"
	.quad	0
	.long	16
	.byte	0,0,0,0
	.quad	0,0
	.long	0
	.byte	0,0,0,0
.Le54:
	.size	INIT_$SYSTEM_$$_methodpointer, .Le54 - INIT_$SYSTEM_$$_methodpointer

.section .data.n_rtti_$system_$$_methodpointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_methodpointer
	.type	RTTI_$SYSTEM_$$_methodpointer,@object
RTTI_$SYSTEM_$$_methodpointer:
	.byte	13,14
	.ascii	"$methodpointer"
	.quad	INIT_$SYSTEM_$$_methodpointer
	.long	16,2
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
.Le55:
	.size	RTTI_$SYSTEM_$$_methodpointer, .Le55 - RTTI_$SYSTEM_$$_methodpointer

.section .data.n_init_$system_$$_nestedprocpointer
	.balign 8
.globl	INIT_$SYSTEM_$$_nestedprocpointer
	.type	INIT_$SYSTEM_$$_nestedprocpointer,@object
INIT_$SYSTEM_$$_nestedprocpointer:
	.byte	13,18
	.ascii	"$nestedprocpointer"
	.byte	0,0,0,0
	.quad	0
	.long	16
	.byte	0,0,0,0
	.quad	0,0
	.long	0
	.byte	0,0,0,0
.Le56:
	.size	INIT_$SYSTEM_$$_nestedprocpointer, .Le56 - INIT_$SYSTEM_$$_nestedprocpointer

.section .data.n_rtti_$system_$$_nestedprocpointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_nestedprocpointer
	.type	RTTI_$SYSTEM_$$_nestedprocpointer,@object
RTTI_$SYSTEM_$$_nestedprocpointer:
	.byte	13,18
	.ascii	"$nestedprocpointer"
	.byte	0,0,0,0
	.quad	INIT_$SYSTEM_$$_nestedprocpointer
	.long	16,2
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect
	.quad	8
.Le57:
	.size	RTTI_$SYSTEM_$$_nestedprocpointer, .Le57 - RTTI_$SYSTEM_$$_nestedprocpointer

.section .data.n_rtti_$system_$$_ttypekind
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND
	.type	RTTI_$SYSTEM_$$_TTYPEKIND,@object
RTTI_$SYSTEM_$$_TTYPEKIND:
	.byte	3,9
	.ascii	"TTypeKind"
	.byte	0,0,0,0,0,5,0,0,0,0,0,0,0
	.long	0,29
	.quad	0
	.byte	9
	.ascii	"tkUnknown"
	.byte	9
	.ascii	"tkInteger"
	.byte	6
	.ascii	"tkChar"
	.byte	13
	.ascii	"tkEnumeration"
	.byte	7
	.ascii	"tkFloat"
	.byte	5
	.ascii	"tkSet"
	.byte	8
	.ascii	"tkMethod"
	.byte	9
	.ascii	"tkSString"
	.byte	9
	.ascii	"tkLString"
	.byte	9
	.ascii	"tkAString"
	.byte	9
	.ascii	"tkWString"
	.byte	9
	.ascii	"tkVariant"
	.byte	7
	.ascii	"tkArray"
	.byte	8
	.ascii	"tkRecord"
	.byte	11
	.ascii	"tkInterface"
	.byte	7
	.ascii	"tkClass"
	.byte	8
	.ascii	"tkObject"
	.byte	7
	.ascii	"tkWChar"
	.byte	6
	.ascii	"tkBool"
	.byte	7
	.ascii	"tkInt64"
	.byte	7
	.ascii	"tkQWord"
	.byte	10
	.ascii	"tkDynArray"
	.byte	14
	.ascii	"tkInterfaceRaw"
	.byte	9
	.ascii	"tkProcVar"
	.byte	9
	.ascii	"tkUString"
	.byte	7
	.ascii	"tkUChar"
	.byte	8
	.ascii	"tkHelper"
	.byte	6
	.ascii	"tkFile"
	.byte	10
	.ascii	"tkClassRef"
	.byte	9
	.ascii	"tkPointer"
	.byte	6
	.ascii	"System"
	.byte	0,0,0,0,0,0,0
.Le58:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND, .Le58 - RTTI_$SYSTEM_$$_TTYPEKIND

.section .data.n_rtti_$system_$$_ttypekind_s2o
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_s2o
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_s2o,@object
RTTI_$SYSTEM_$$_TTYPEKIND_s2o:
	.long	30
	.byte	0,0,0,0
	.long	12
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+154
	.long	9
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+124
	.long	18
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+208
	.long	2
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+60
	.long	15
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+183
	.long	28
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+301
	.long	21
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+231
	.long	3
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+67
	.long	27
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+294
	.long	4
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+81
	.long	26
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+285
	.long	19
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+215
	.long	1
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+50
	.long	14
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+171
	.long	22
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+242
	.long	8
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+114
	.long	6
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+95
	.long	16
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+191
	.long	29
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+312
	.long	23
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+257
	.long	20
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+223
	.long	13
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+162
	.long	5
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+89
	.long	7
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+104
	.long	25
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+277
	.long	0
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+40
	.long	24
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+267
	.long	11
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+144
	.long	17
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+200
	.long	10
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+134
.Le59:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_s2o, .Le59 - RTTI_$SYSTEM_$$_TTYPEKIND_s2o

.section .data.n_rtti_$system_$$_ttypekind_o2s
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_o2s
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_o2s,@object
RTTI_$SYSTEM_$$_TTYPEKIND_o2s:
	.long	0
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+40
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+50
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+60
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+67
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+81
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+89
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+95
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+104
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+114
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+124
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+134
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+144
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+154
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+162
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+171
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+183
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+191
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+200
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+208
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+215
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+223
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+231
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+242
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+257
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+267
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+277
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+285
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+294
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+301
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND+312
.Le60:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_o2s, .Le60 - RTTI_$SYSTEM_$$_TTYPEKIND_o2s

.section .data.n_init_$system_$$_tguid
	.balign 8
.globl	INIT_$SYSTEM_$$_TGUID
	.type	INIT_$SYSTEM_$$_TGUID,@object
INIT_$SYSTEM_$$_TGUID:
	.byte	13,5
	.ascii	"TGUID"
	.byte	0
	.quad	0
	.long	16
	.byte	0,0,0,0
	.quad	0,0
	.long	0
	.byte	0,0,0,0
.Le61:
	.size	INIT_$SYSTEM_$$_TGUID, .Le61 - INIT_$SYSTEM_$$_TGUID

.section .data.n_rtti_$system_$$_def00000037
	.balign 8
.globl	RTTI_$SYSTEM_$$_def00000037
	.type	RTTI_$SYSTEM_$$_def00000037,@object
RTTI_$SYSTEM_$$_def00000037:
	.byte	12,0,0,0,0,0,0,0
	.quad	8,8
	.quad	RTTI_$SYSTEM_$$_BYTE$indirect
	.byte	1,0,0,0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_SHORTINT$indirect
.Le62:
	.size	RTTI_$SYSTEM_$$_def00000037, .Le62 - RTTI_$SYSTEM_$$_def00000037

.section .data.n_rtti_$system_$$_tguid
	.balign 8
.globl	RTTI_$SYSTEM_$$_TGUID
	.type	RTTI_$SYSTEM_$$_TGUID,@object
RTTI_$SYSTEM_$$_TGUID:
	.byte	13,5
	.ascii	"TGUID"
	.byte	0
	.quad	INIT_$SYSTEM_$$_TGUID
	.long	16,4
	.quad	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_WORD$indirect
	.quad	4
	.quad	RTTI_$SYSTEM_$$_WORD$indirect
	.quad	6
	.quad	RTTI_$SYSTEM_$$_def00000037$indirect
	.quad	8
.Le63:
	.size	RTTI_$SYSTEM_$$_TGUID, .Le63 - RTTI_$SYSTEM_$$_TGUID

.section .data.n_init_$system_$$_jmp_buf
	.balign 8
.globl	INIT_$SYSTEM_$$_JMP_BUF
	.type	INIT_$SYSTEM_$$_JMP_BUF,@object
INIT_$SYSTEM_$$_JMP_BUF:
	.byte	13,7
	.ascii	"JMP_BUF"
	.byte	0,0,0,0,0,0,0
	.quad	0
	.long	16
	.byte	0,0,0,0
	.quad	0,0
	.long	0
	.byte	0,0,0,0
.Le64:
	.size	INIT_$SYSTEM_$$_JMP_BUF, .Le64 - INIT_$SYSTEM_$$_JMP_BUF

.section .data.n_rtti_$system_$$_jmp_buf
	.balign 8
.globl	RTTI_$SYSTEM_$$_JMP_BUF
	.type	RTTI_$SYSTEM_$$_JMP_BUF,@object
RTTI_$SYSTEM_$$_JMP_BUF:
	.byte	13,7
	.ascii	"JMP_BUF"
	.byte	0,0,0,0,0,0,0
	.quad	INIT_$SYSTEM_$$_JMP_BUF
	.long	16,2
	.quad	RTTI_$SYSTEM_$$_INT64$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
.Le65:
	.size	RTTI_$SYSTEM_$$_JMP_BUF, .Le65 - RTTI_$SYSTEM_$$_JMP_BUF

.section .data.n_init_$system_$$_texceptaddr
	.balign 8
.globl	INIT_$SYSTEM_$$_TEXCEPTADDR
	.type	INIT_$SYSTEM_$$_TEXCEPTADDR,@object
INIT_$SYSTEM_$$_TEXCEPTADDR:
	.byte	13,11
	.ascii	"TEXCEPTADDR"
	.byte	0,0,0
	.quad	0
	.long	24
	.byte	0,0,0,0
	.quad	0,0
	.long	0
	.byte	0,0,0,0
.Le66:
	.size	INIT_$SYSTEM_$$_TEXCEPTADDR, .Le66 - INIT_$SYSTEM_$$_TEXCEPTADDR

.section .data.n_rtti_$system_$$_texceptaddr
	.balign 8
.globl	RTTI_$SYSTEM_$$_TEXCEPTADDR
	.type	RTTI_$SYSTEM_$$_TEXCEPTADDR,@object
RTTI_$SYSTEM_$$_TEXCEPTADDR:
	.byte	13,11
	.ascii	"TEXCEPTADDR"
	.byte	0,0,0
	.quad	INIT_$SYSTEM_$$_TEXCEPTADDR
	.long	24,3
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_LONGINT$indirect
	.quad	16
.Le67:
	.size	RTTI_$SYSTEM_$$_TEXCEPTADDR, .Le67 - RTTI_$SYSTEM_$$_TEXCEPTADDR

.section .data.n_rtti_$system_$$_pchar
	.balign 8
.globl	RTTI_$SYSTEM_$$_PCHAR
	.type	RTTI_$SYSTEM_$$_PCHAR,@object
RTTI_$SYSTEM_$$_PCHAR:
	.byte	29,5
	.ascii	"PChar"
	.byte	0
	.quad	RTTI_$SYSTEM_$$_CHAR$indirect
.Le68:
	.size	RTTI_$SYSTEM_$$_PCHAR, .Le68 - RTTI_$SYSTEM_$$_PCHAR

.section .data.n_rtti_$system_$$_pwidechar
	.balign 8
.globl	RTTI_$SYSTEM_$$_PWIDECHAR
	.type	RTTI_$SYSTEM_$$_PWIDECHAR,@object
RTTI_$SYSTEM_$$_PWIDECHAR:
	.byte	29,9
	.ascii	"PWideChar"
	.byte	0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_WIDECHAR$indirect
.Le69:
	.size	RTTI_$SYSTEM_$$_PWIDECHAR, .Le69 - RTTI_$SYSTEM_$$_PWIDECHAR

.section .data.n_init_$system_$$_tvarrec
	.balign 8
.globl	INIT_$SYSTEM_$$_TVARREC
	.type	INIT_$SYSTEM_$$_TVARREC,@object
INIT_$SYSTEM_$$_TVARREC:
	.byte	13,7
	.ascii	"TVarRec"
	.byte	0,0,0,0,0,0,0
	.quad	0
	.long	16
	.byte	0,0,0,0
	.quad	0,0
	.long	0
	.byte	0,0,0,0
.Le70:
	.size	INIT_$SYSTEM_$$_TVARREC, .Le70 - INIT_$SYSTEM_$$_TVARREC

.section .data.n_rtti_$system_$$_tvarrec
	.balign 8
.globl	RTTI_$SYSTEM_$$_TVARREC
	.type	RTTI_$SYSTEM_$$_TVARREC,@object
RTTI_$SYSTEM_$$_TVARREC:
	.byte	13,7
	.ascii	"TVarRec"
	.byte	0,0,0,0,0,0,0
	.quad	INIT_$SYSTEM_$$_TVARREC
	.long	16,20
	.quad	RTTI_$SYSTEM_$$_INT64$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_LONGINT$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_BOOLEAN$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_CHAR$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_PCHAR$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_WIDECHAR$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_PWIDECHAR$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.quad	8
.Le71:
	.size	RTTI_$SYSTEM_$$_TVARREC, .Le71 - RTTI_$SYSTEM_$$_TVARREC

.section .data.n_init_$system_$$_tresourcestringrecord
	.balign 8
.globl	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD
	.type	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD,@object
INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD:
	.byte	13,21
	.ascii	"TResourceStringRecord"
	.byte	0
	.quad	0
	.long	32
	.byte	0,0,0,0
	.quad	0,0
	.long	3
	.byte	0,0,0,0
	.quad	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.quad	16
.Le72:
	.size	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD, .Le72 - INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD

.section .data.n_rtti_$system_$$_tresourcestringrecord
	.balign 8
.globl	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD
	.type	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD,@object
RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD:
	.byte	13,21
	.ascii	"TResourceStringRecord"
	.byte	0
	.quad	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD
	.long	32,4
	.quad	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.quad	0
	.quad	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.quad	8
	.quad	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.quad	16
	.quad	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.quad	24
.Le73:
	.size	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD, .Le73 - RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD

.section .data.n_rtti_$system_$$_trelocatethreadvarhandler
	.balign 8
.globl	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER
	.type	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER,@object
RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER:
	.byte	23,25
	.ascii	"TRelocateThreadvarHandler"
	.byte	0,0,0,0,0,0,3,0,0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_POINTER$indirect
	.byte	1,0,0,0,0,0,0,0
	.short	0
	.byte	0,0,0,0,0,0
	.quad	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.byte	5
	.ascii	"index"
	.byte	0,0
.Le74:
	.size	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER, .Le74 - RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER
# End asmlist al_rtti
# Begin asmlist al_indirectglobals

.section .data.n_rtti_$system_$$_formal
	.balign 8
.globl	RTTI_$SYSTEM_$$_formal$indirect
	.type	RTTI_$SYSTEM_$$_formal$indirect,@object
RTTI_$SYSTEM_$$_formal$indirect:
	.quad	RTTI_$SYSTEM_$$_formal
.Le75:
	.size	RTTI_$SYSTEM_$$_formal$indirect, .Le75 - RTTI_$SYSTEM_$$_formal$indirect

.section .data.n_rtti_$system_$$_typedformal
	.balign 8
.globl	RTTI_$SYSTEM_$$_typedformal$indirect
	.type	RTTI_$SYSTEM_$$_typedformal$indirect,@object
RTTI_$SYSTEM_$$_typedformal$indirect:
	.quad	RTTI_$SYSTEM_$$_typedformal
.Le76:
	.size	RTTI_$SYSTEM_$$_typedformal$indirect, .Le76 - RTTI_$SYSTEM_$$_typedformal$indirect

.section .data.n_rtti_$system_$$_void
	.balign 8
.globl	RTTI_$SYSTEM_$$_void$indirect
	.type	RTTI_$SYSTEM_$$_void$indirect,@object
RTTI_$SYSTEM_$$_void$indirect:
	.quad	RTTI_$SYSTEM_$$_void
.Le77:
	.size	RTTI_$SYSTEM_$$_void$indirect, .Le77 - RTTI_$SYSTEM_$$_void$indirect

.section .data.n_rtti_$system_$$_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_POINTER$indirect
	.type	RTTI_$SYSTEM_$$_POINTER$indirect,@object
RTTI_$SYSTEM_$$_POINTER$indirect:
	.quad	RTTI_$SYSTEM_$$_POINTER
.Le78:
	.size	RTTI_$SYSTEM_$$_POINTER$indirect, .Le78 - RTTI_$SYSTEM_$$_POINTER$indirect

.section .data.n_rtti_$system_$$_byte
	.balign 8
.globl	RTTI_$SYSTEM_$$_BYTE$indirect
	.type	RTTI_$SYSTEM_$$_BYTE$indirect,@object
RTTI_$SYSTEM_$$_BYTE$indirect:
	.quad	RTTI_$SYSTEM_$$_BYTE
.Le79:
	.size	RTTI_$SYSTEM_$$_BYTE$indirect, .Le79 - RTTI_$SYSTEM_$$_BYTE$indirect

.section .data.n_rtti_$system_$$_shortint
	.balign 8
.globl	RTTI_$SYSTEM_$$_SHORTINT$indirect
	.type	RTTI_$SYSTEM_$$_SHORTINT$indirect,@object
RTTI_$SYSTEM_$$_SHORTINT$indirect:
	.quad	RTTI_$SYSTEM_$$_SHORTINT
.Le80:
	.size	RTTI_$SYSTEM_$$_SHORTINT$indirect, .Le80 - RTTI_$SYSTEM_$$_SHORTINT$indirect

.section .data.n_rtti_$system_$$_word
	.balign 8
.globl	RTTI_$SYSTEM_$$_WORD$indirect
	.type	RTTI_$SYSTEM_$$_WORD$indirect,@object
RTTI_$SYSTEM_$$_WORD$indirect:
	.quad	RTTI_$SYSTEM_$$_WORD
.Le81:
	.size	RTTI_$SYSTEM_$$_WORD$indirect, .Le81 - RTTI_$SYSTEM_$$_WORD$indirect

.section .data.n_rtti_$system_$$_smallint
	.balign 8
.globl	RTTI_$SYSTEM_$$_SMALLINT$indirect
	.type	RTTI_$SYSTEM_$$_SMALLINT$indirect,@object
RTTI_$SYSTEM_$$_SMALLINT$indirect:
	.quad	RTTI_$SYSTEM_$$_SMALLINT
.Le82:
	.size	RTTI_$SYSTEM_$$_SMALLINT$indirect, .Le82 - RTTI_$SYSTEM_$$_SMALLINT$indirect

.section .data.n_rtti_$system_$$_longword
	.balign 8
.globl	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.type	RTTI_$SYSTEM_$$_LONGWORD$indirect,@object
RTTI_$SYSTEM_$$_LONGWORD$indirect:
	.quad	RTTI_$SYSTEM_$$_LONGWORD
.Le83:
	.size	RTTI_$SYSTEM_$$_LONGWORD$indirect, .Le83 - RTTI_$SYSTEM_$$_LONGWORD$indirect

.section .data.n_rtti_$system_$$_longint
	.balign 8
.globl	RTTI_$SYSTEM_$$_LONGINT$indirect
	.type	RTTI_$SYSTEM_$$_LONGINT$indirect,@object
RTTI_$SYSTEM_$$_LONGINT$indirect:
	.quad	RTTI_$SYSTEM_$$_LONGINT
.Le84:
	.size	RTTI_$SYSTEM_$$_LONGINT$indirect, .Le84 - RTTI_$SYSTEM_$$_LONGINT$indirect

.section .data.n_rtti_$system_$$_qword
	.balign 8
.globl	RTTI_$SYSTEM_$$_QWORD$indirect
	.type	RTTI_$SYSTEM_$$_QWORD$indirect,@object
RTTI_$SYSTEM_$$_QWORD$indirect:
	.quad	RTTI_$SYSTEM_$$_QWORD
.Le85:
	.size	RTTI_$SYSTEM_$$_QWORD$indirect, .Le85 - RTTI_$SYSTEM_$$_QWORD$indirect

.section .data.n_rtti_$system_$$_int64
	.balign 8
.globl	RTTI_$SYSTEM_$$_INT64$indirect
	.type	RTTI_$SYSTEM_$$_INT64$indirect,@object
RTTI_$SYSTEM_$$_INT64$indirect:
	.quad	RTTI_$SYSTEM_$$_INT64
.Le86:
	.size	RTTI_$SYSTEM_$$_INT64$indirect, .Le86 - RTTI_$SYSTEM_$$_INT64$indirect

.section .data.n_rtti_$system_$$_uint128
	.balign 8
.globl	RTTI_$SYSTEM_$$_uint128$indirect
	.type	RTTI_$SYSTEM_$$_uint128$indirect,@object
RTTI_$SYSTEM_$$_uint128$indirect:
	.quad	RTTI_$SYSTEM_$$_uint128
.Le87:
	.size	RTTI_$SYSTEM_$$_uint128$indirect, .Le87 - RTTI_$SYSTEM_$$_uint128$indirect

.section .data.n_rtti_$system_$$_int128
	.balign 8
.globl	RTTI_$SYSTEM_$$_int128$indirect
	.type	RTTI_$SYSTEM_$$_int128$indirect,@object
RTTI_$SYSTEM_$$_int128$indirect:
	.quad	RTTI_$SYSTEM_$$_int128
.Le88:
	.size	RTTI_$SYSTEM_$$_int128$indirect, .Le88 - RTTI_$SYSTEM_$$_int128$indirect

.section .data.n_rtti_$system_$$_boolean
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN$indirect:
	.quad	RTTI_$SYSTEM_$$_BOOLEAN
.Le89:
	.size	RTTI_$SYSTEM_$$_BOOLEAN$indirect, .Le89 - RTTI_$SYSTEM_$$_BOOLEAN$indirect

.section .data.n_rtti_$system_$$_boolean8
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN8$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN8$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN8$indirect:
	.quad	RTTI_$SYSTEM_$$_BOOLEAN8
.Le90:
	.size	RTTI_$SYSTEM_$$_BOOLEAN8$indirect, .Le90 - RTTI_$SYSTEM_$$_BOOLEAN8$indirect

.section .data.n_rtti_$system_$$_boolean16
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN16$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN16$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN16$indirect:
	.quad	RTTI_$SYSTEM_$$_BOOLEAN16
.Le91:
	.size	RTTI_$SYSTEM_$$_BOOLEAN16$indirect, .Le91 - RTTI_$SYSTEM_$$_BOOLEAN16$indirect

.section .data.n_rtti_$system_$$_boolean32
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN32$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN32$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN32$indirect:
	.quad	RTTI_$SYSTEM_$$_BOOLEAN32
.Le92:
	.size	RTTI_$SYSTEM_$$_BOOLEAN32$indirect, .Le92 - RTTI_$SYSTEM_$$_BOOLEAN32$indirect

.section .data.n_rtti_$system_$$_boolean64
	.balign 8
.globl	RTTI_$SYSTEM_$$_BOOLEAN64$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN64$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN64$indirect:
	.quad	RTTI_$SYSTEM_$$_BOOLEAN64
.Le93:
	.size	RTTI_$SYSTEM_$$_BOOLEAN64$indirect, .Le93 - RTTI_$SYSTEM_$$_BOOLEAN64$indirect

.section .data.n_rtti_$system_$$_bytebool
	.balign 8
.globl	RTTI_$SYSTEM_$$_BYTEBOOL$indirect
	.type	RTTI_$SYSTEM_$$_BYTEBOOL$indirect,@object
RTTI_$SYSTEM_$$_BYTEBOOL$indirect:
	.quad	RTTI_$SYSTEM_$$_BYTEBOOL
.Le94:
	.size	RTTI_$SYSTEM_$$_BYTEBOOL$indirect, .Le94 - RTTI_$SYSTEM_$$_BYTEBOOL$indirect

.section .data.n_rtti_$system_$$_wordbool
	.balign 8
.globl	RTTI_$SYSTEM_$$_WORDBOOL$indirect
	.type	RTTI_$SYSTEM_$$_WORDBOOL$indirect,@object
RTTI_$SYSTEM_$$_WORDBOOL$indirect:
	.quad	RTTI_$SYSTEM_$$_WORDBOOL
.Le95:
	.size	RTTI_$SYSTEM_$$_WORDBOOL$indirect, .Le95 - RTTI_$SYSTEM_$$_WORDBOOL$indirect

.section .data.n_rtti_$system_$$_longbool
	.balign 8
.globl	RTTI_$SYSTEM_$$_LONGBOOL$indirect
	.type	RTTI_$SYSTEM_$$_LONGBOOL$indirect,@object
RTTI_$SYSTEM_$$_LONGBOOL$indirect:
	.quad	RTTI_$SYSTEM_$$_LONGBOOL
.Le96:
	.size	RTTI_$SYSTEM_$$_LONGBOOL$indirect, .Le96 - RTTI_$SYSTEM_$$_LONGBOOL$indirect

.section .data.n_rtti_$system_$$_qwordbool
	.balign 8
.globl	RTTI_$SYSTEM_$$_QWORDBOOL$indirect
	.type	RTTI_$SYSTEM_$$_QWORDBOOL$indirect,@object
RTTI_$SYSTEM_$$_QWORDBOOL$indirect:
	.quad	RTTI_$SYSTEM_$$_QWORDBOOL
.Le97:
	.size	RTTI_$SYSTEM_$$_QWORDBOOL$indirect, .Le97 - RTTI_$SYSTEM_$$_QWORDBOOL$indirect

.section .data.n_rtti_$system_$$_char
	.balign 8
.globl	RTTI_$SYSTEM_$$_CHAR$indirect
	.type	RTTI_$SYSTEM_$$_CHAR$indirect,@object
RTTI_$SYSTEM_$$_CHAR$indirect:
	.quad	RTTI_$SYSTEM_$$_CHAR
.Le98:
	.size	RTTI_$SYSTEM_$$_CHAR$indirect, .Le98 - RTTI_$SYSTEM_$$_CHAR$indirect

.section .data.n_rtti_$system_$$_widechar
	.balign 8
.globl	RTTI_$SYSTEM_$$_WIDECHAR$indirect
	.type	RTTI_$SYSTEM_$$_WIDECHAR$indirect,@object
RTTI_$SYSTEM_$$_WIDECHAR$indirect:
	.quad	RTTI_$SYSTEM_$$_WIDECHAR
.Le99:
	.size	RTTI_$SYSTEM_$$_WIDECHAR$indirect, .Le99 - RTTI_$SYSTEM_$$_WIDECHAR$indirect

.section .data.n_rtti_$system_$$_shortstring
	.balign 8
.globl	RTTI_$SYSTEM_$$_SHORTSTRING$indirect
	.type	RTTI_$SYSTEM_$$_SHORTSTRING$indirect,@object
RTTI_$SYSTEM_$$_SHORTSTRING$indirect:
	.quad	RTTI_$SYSTEM_$$_SHORTSTRING
.Le100:
	.size	RTTI_$SYSTEM_$$_SHORTSTRING$indirect, .Le100 - RTTI_$SYSTEM_$$_SHORTSTRING$indirect

.section .data.n_rtti_$system_$$_longstring
	.balign 8
.globl	RTTI_$SYSTEM_$$_longstring$indirect
	.type	RTTI_$SYSTEM_$$_longstring$indirect,@object
RTTI_$SYSTEM_$$_longstring$indirect:
	.quad	RTTI_$SYSTEM_$$_longstring
.Le101:
	.size	RTTI_$SYSTEM_$$_longstring$indirect, .Le101 - RTTI_$SYSTEM_$$_longstring$indirect

.section .data.n_rtti_$system_$$_ansistring
	.balign 8
.globl	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.type	RTTI_$SYSTEM_$$_ANSISTRING$indirect,@object
RTTI_$SYSTEM_$$_ANSISTRING$indirect:
	.quad	RTTI_$SYSTEM_$$_ANSISTRING
.Le102:
	.size	RTTI_$SYSTEM_$$_ANSISTRING$indirect, .Le102 - RTTI_$SYSTEM_$$_ANSISTRING$indirect

.section .data.n_rtti_$system_$$_widestring
	.balign 8
.globl	RTTI_$SYSTEM_$$_WIDESTRING$indirect
	.type	RTTI_$SYSTEM_$$_WIDESTRING$indirect,@object
RTTI_$SYSTEM_$$_WIDESTRING$indirect:
	.quad	RTTI_$SYSTEM_$$_WIDESTRING
.Le103:
	.size	RTTI_$SYSTEM_$$_WIDESTRING$indirect, .Le103 - RTTI_$SYSTEM_$$_WIDESTRING$indirect

.section .data.n_rtti_$system_$$_unicodestring
	.balign 8
.globl	RTTI_$SYSTEM_$$_UNICODESTRING$indirect
	.type	RTTI_$SYSTEM_$$_UNICODESTRING$indirect,@object
RTTI_$SYSTEM_$$_UNICODESTRING$indirect:
	.quad	RTTI_$SYSTEM_$$_UNICODESTRING
.Le104:
	.size	RTTI_$SYSTEM_$$_UNICODESTRING$indirect, .Le104 - RTTI_$SYSTEM_$$_UNICODESTRING$indirect

.section .data.n_rtti_$system_$$_openstring
	.balign 8
.globl	RTTI_$SYSTEM_$$_OPENSTRING$indirect
	.type	RTTI_$SYSTEM_$$_OPENSTRING$indirect,@object
RTTI_$SYSTEM_$$_OPENSTRING$indirect:
	.quad	RTTI_$SYSTEM_$$_OPENSTRING
.Le105:
	.size	RTTI_$SYSTEM_$$_OPENSTRING$indirect, .Le105 - RTTI_$SYSTEM_$$_OPENSTRING$indirect

.section .data.n_rtti_$system_$$_single
	.balign 8
.globl	RTTI_$SYSTEM_$$_SINGLE$indirect
	.type	RTTI_$SYSTEM_$$_SINGLE$indirect,@object
RTTI_$SYSTEM_$$_SINGLE$indirect:
	.quad	RTTI_$SYSTEM_$$_SINGLE
.Le106:
	.size	RTTI_$SYSTEM_$$_SINGLE$indirect, .Le106 - RTTI_$SYSTEM_$$_SINGLE$indirect

.section .data.n_rtti_$system_$$_double
	.balign 8
.globl	RTTI_$SYSTEM_$$_DOUBLE$indirect
	.type	RTTI_$SYSTEM_$$_DOUBLE$indirect,@object
RTTI_$SYSTEM_$$_DOUBLE$indirect:
	.quad	RTTI_$SYSTEM_$$_DOUBLE
.Le107:
	.size	RTTI_$SYSTEM_$$_DOUBLE$indirect, .Le107 - RTTI_$SYSTEM_$$_DOUBLE$indirect

.section .data.n_rtti_$system_$$_s80real
	.balign 8
.globl	RTTI_$SYSTEM_$$_s80real$indirect
	.type	RTTI_$SYSTEM_$$_s80real$indirect,@object
RTTI_$SYSTEM_$$_s80real$indirect:
	.quad	RTTI_$SYSTEM_$$_s80real
.Le108:
	.size	RTTI_$SYSTEM_$$_s80real$indirect, .Le108 - RTTI_$SYSTEM_$$_s80real$indirect

.section .data.n_rtti_$system_$$_sc80real
	.balign 8
.globl	RTTI_$SYSTEM_$$_sc80real$indirect
	.type	RTTI_$SYSTEM_$$_sc80real$indirect,@object
RTTI_$SYSTEM_$$_sc80real$indirect:
	.quad	RTTI_$SYSTEM_$$_sc80real
.Le109:
	.size	RTTI_$SYSTEM_$$_sc80real$indirect, .Le109 - RTTI_$SYSTEM_$$_sc80real$indirect

.section .data.n_rtti_$system_$$_currency
	.balign 8
.globl	RTTI_$SYSTEM_$$_CURRENCY$indirect
	.type	RTTI_$SYSTEM_$$_CURRENCY$indirect,@object
RTTI_$SYSTEM_$$_CURRENCY$indirect:
	.quad	RTTI_$SYSTEM_$$_CURRENCY
.Le110:
	.size	RTTI_$SYSTEM_$$_CURRENCY$indirect, .Le110 - RTTI_$SYSTEM_$$_CURRENCY$indirect

.section .data.n_rtti_$system_$$_char_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_char_pointer$indirect
	.type	RTTI_$SYSTEM_$$_char_pointer$indirect,@object
RTTI_$SYSTEM_$$_char_pointer$indirect:
	.quad	RTTI_$SYSTEM_$$_char_pointer
.Le111:
	.size	RTTI_$SYSTEM_$$_char_pointer$indirect, .Le111 - RTTI_$SYSTEM_$$_char_pointer$indirect

.section .data.n_rtti_$system_$$_widechar_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_widechar_pointer$indirect
	.type	RTTI_$SYSTEM_$$_widechar_pointer$indirect,@object
RTTI_$SYSTEM_$$_widechar_pointer$indirect:
	.quad	RTTI_$SYSTEM_$$_widechar_pointer
.Le112:
	.size	RTTI_$SYSTEM_$$_widechar_pointer$indirect, .Le112 - RTTI_$SYSTEM_$$_widechar_pointer$indirect

.section .data.n_rtti_$system_$$_parentfp_void_pointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect
	.type	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect,@object
RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect:
	.quad	RTTI_$SYSTEM_$$_parentfp_void_pointer
.Le113:
	.size	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect, .Le113 - RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect

.section .data.n_rtti_$system_$$_openchararray
	.balign 8
.globl	RTTI_$SYSTEM_$$_openchararray$indirect
	.type	RTTI_$SYSTEM_$$_openchararray$indirect,@object
RTTI_$SYSTEM_$$_openchararray$indirect:
	.quad	RTTI_$SYSTEM_$$_openchararray
.Le114:
	.size	RTTI_$SYSTEM_$$_openchararray$indirect, .Le114 - RTTI_$SYSTEM_$$_openchararray$indirect

.section .data.n_rtti_$system_$$_file
	.balign 8
.globl	RTTI_$SYSTEM_$$_file$indirect
	.type	RTTI_$SYSTEM_$$_file$indirect,@object
RTTI_$SYSTEM_$$_file$indirect:
	.quad	RTTI_$SYSTEM_$$_file
.Le115:
	.size	RTTI_$SYSTEM_$$_file$indirect, .Le115 - RTTI_$SYSTEM_$$_file$indirect

.section .data.n_rtti_$system_$$_variant
	.balign 8
.globl	RTTI_$SYSTEM_$$_VARIANT$indirect
	.type	RTTI_$SYSTEM_$$_VARIANT$indirect,@object
RTTI_$SYSTEM_$$_VARIANT$indirect:
	.quad	RTTI_$SYSTEM_$$_VARIANT
.Le116:
	.size	RTTI_$SYSTEM_$$_VARIANT$indirect, .Le116 - RTTI_$SYSTEM_$$_VARIANT$indirect

.section .data.n_rtti_$system_$$_olevariant
	.balign 8
.globl	RTTI_$SYSTEM_$$_OLEVARIANT$indirect
	.type	RTTI_$SYSTEM_$$_OLEVARIANT$indirect,@object
RTTI_$SYSTEM_$$_OLEVARIANT$indirect:
	.quad	RTTI_$SYSTEM_$$_OLEVARIANT
.Le117:
	.size	RTTI_$SYSTEM_$$_OLEVARIANT$indirect, .Le117 - RTTI_$SYSTEM_$$_OLEVARIANT$indirect

.section .data.n_rtti_$system_$$_text
	.balign 8
.globl	RTTI_$SYSTEM_$$_TEXT$indirect
	.type	RTTI_$SYSTEM_$$_TEXT$indirect,@object
RTTI_$SYSTEM_$$_TEXT$indirect:
	.quad	RTTI_$SYSTEM_$$_TEXT
.Le118:
	.size	RTTI_$SYSTEM_$$_TEXT$indirect, .Le118 - RTTI_$SYSTEM_$$_TEXT$indirect

.section .data.n_rtti_$system_$$_typedfile
	.balign 8
.globl	RTTI_$SYSTEM_$$_TYPEDFILE$indirect
	.type	RTTI_$SYSTEM_$$_TYPEDFILE$indirect,@object
RTTI_$SYSTEM_$$_TYPEDFILE$indirect:
	.quad	RTTI_$SYSTEM_$$_TYPEDFILE
.Le119:
	.size	RTTI_$SYSTEM_$$_TYPEDFILE$indirect, .Le119 - RTTI_$SYSTEM_$$_TYPEDFILE$indirect

.section .data.n_init_$system_$$___vtbl_ptr_type
	.balign 8
.globl	INIT_$SYSTEM_$$___vtbl_ptr_type$indirect
	.type	INIT_$SYSTEM_$$___vtbl_ptr_type$indirect,@object
INIT_$SYSTEM_$$___vtbl_ptr_type$indirect:
	.quad	INIT_$SYSTEM_$$___vtbl_ptr_type
.Le120:
	.size	INIT_$SYSTEM_$$___vtbl_ptr_type$indirect, .Le120 - INIT_$SYSTEM_$$___vtbl_ptr_type$indirect

.section .data.n_rtti_$system_$$_pvmt
	.balign 8
.globl	RTTI_$SYSTEM_$$_pvmt$indirect
	.type	RTTI_$SYSTEM_$$_pvmt$indirect,@object
RTTI_$SYSTEM_$$_pvmt$indirect:
	.quad	RTTI_$SYSTEM_$$_pvmt
.Le121:
	.size	RTTI_$SYSTEM_$$_pvmt$indirect, .Le121 - RTTI_$SYSTEM_$$_pvmt$indirect

.section .data.n_rtti_$system_$$_def00000030
	.balign 8
.globl	RTTI_$SYSTEM_$$_def00000030$indirect
	.type	RTTI_$SYSTEM_$$_def00000030$indirect,@object
RTTI_$SYSTEM_$$_def00000030$indirect:
	.quad	RTTI_$SYSTEM_$$_def00000030
.Le122:
	.size	RTTI_$SYSTEM_$$_def00000030$indirect, .Le122 - RTTI_$SYSTEM_$$_def00000030$indirect

.section .data.n_rtti_$system_$$_def00000031
	.balign 8
.globl	RTTI_$SYSTEM_$$_def00000031$indirect
	.type	RTTI_$SYSTEM_$$_def00000031$indirect,@object
RTTI_$SYSTEM_$$_def00000031$indirect:
	.quad	RTTI_$SYSTEM_$$_def00000031
.Le123:
	.size	RTTI_$SYSTEM_$$_def00000031$indirect, .Le123 - RTTI_$SYSTEM_$$_def00000031$indirect

.section .data.n_rtti_$system_$$___vtbl_ptr_type
	.balign 8
.globl	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect
	.type	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect,@object
RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect:
	.quad	RTTI_$SYSTEM_$$___vtbl_ptr_type
.Le124:
	.size	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect, .Le124 - RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect

.section .data.n_rtti_$system_$$_vtblarray
	.balign 8
.globl	RTTI_$SYSTEM_$$_vtblarray$indirect
	.type	RTTI_$SYSTEM_$$_vtblarray$indirect,@object
RTTI_$SYSTEM_$$_vtblarray$indirect:
	.quad	RTTI_$SYSTEM_$$_vtblarray
.Le125:
	.size	RTTI_$SYSTEM_$$_vtblarray$indirect, .Le125 - RTTI_$SYSTEM_$$_vtblarray$indirect

.section .data.n_init_$system_$$_methodpointer
	.balign 8
.globl	INIT_$SYSTEM_$$_methodpointer$indirect
	.type	INIT_$SYSTEM_$$_methodpointer$indirect,@object
INIT_$SYSTEM_$$_methodpointer$indirect:
	.quad	INIT_$SYSTEM_$$_methodpointer
.Le126:
	.size	INIT_$SYSTEM_$$_methodpointer$indirect, .Le126 - INIT_$SYSTEM_$$_methodpointer$indirect

.section .data.n_rtti_$system_$$_methodpointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_methodpointer$indirect
	.type	RTTI_$SYSTEM_$$_methodpointer$indirect,@object
RTTI_$SYSTEM_$$_methodpointer$indirect:
	.quad	RTTI_$SYSTEM_$$_methodpointer
.Le127:
	.size	RTTI_$SYSTEM_$$_methodpointer$indirect, .Le127 - RTTI_$SYSTEM_$$_methodpointer$indirect

.section .data.n_init_$system_$$_nestedprocpointer
	.balign 8
.globl	INIT_$SYSTEM_$$_nestedprocpointer$indirect
	.type	INIT_$SYSTEM_$$_nestedprocpointer$indirect,@object
INIT_$SYSTEM_$$_nestedprocpointer$indirect:
	.quad	INIT_$SYSTEM_$$_nestedprocpointer
.Le128:
	.size	INIT_$SYSTEM_$$_nestedprocpointer$indirect, .Le128 - INIT_$SYSTEM_$$_nestedprocpointer$indirect

.section .data.n_rtti_$system_$$_nestedprocpointer
	.balign 8
.globl	RTTI_$SYSTEM_$$_nestedprocpointer$indirect
	.type	RTTI_$SYSTEM_$$_nestedprocpointer$indirect,@object
RTTI_$SYSTEM_$$_nestedprocpointer$indirect:
	.quad	RTTI_$SYSTEM_$$_nestedprocpointer
.Le129:
	.size	RTTI_$SYSTEM_$$_nestedprocpointer$indirect, .Le129 - RTTI_$SYSTEM_$$_nestedprocpointer$indirect

.section .data.n_rtti_$system_$$_ttypekind
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND$indirect
	.type	RTTI_$SYSTEM_$$_TTYPEKIND$indirect,@object
RTTI_$SYSTEM_$$_TTYPEKIND$indirect:
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND
.Le130:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND$indirect, .Le130 - RTTI_$SYSTEM_$$_TTYPEKIND$indirect

.section .data.n_rtti_$system_$$_ttypekind_s2o
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect,@object
RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect:
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND_s2o
.Le131:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect, .Le131 - RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect

.section .data.n_rtti_$system_$$_ttypekind_o2s
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect,@object
RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect:
	.quad	RTTI_$SYSTEM_$$_TTYPEKIND_o2s
.Le132:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect, .Le132 - RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect

.section .data.n_init_$system_$$_tguid
	.balign 8
.globl	INIT_$SYSTEM_$$_TGUID$indirect
	.type	INIT_$SYSTEM_$$_TGUID$indirect,@object
INIT_$SYSTEM_$$_TGUID$indirect:
	.quad	INIT_$SYSTEM_$$_TGUID
.Le133:
	.size	INIT_$SYSTEM_$$_TGUID$indirect, .Le133 - INIT_$SYSTEM_$$_TGUID$indirect

.section .data.n_rtti_$system_$$_def00000037
	.balign 8
.globl	RTTI_$SYSTEM_$$_def00000037$indirect
	.type	RTTI_$SYSTEM_$$_def00000037$indirect,@object
RTTI_$SYSTEM_$$_def00000037$indirect:
	.quad	RTTI_$SYSTEM_$$_def00000037
.Le134:
	.size	RTTI_$SYSTEM_$$_def00000037$indirect, .Le134 - RTTI_$SYSTEM_$$_def00000037$indirect

.section .data.n_rtti_$system_$$_tguid
	.balign 8
.globl	RTTI_$SYSTEM_$$_TGUID$indirect
	.type	RTTI_$SYSTEM_$$_TGUID$indirect,@object
RTTI_$SYSTEM_$$_TGUID$indirect:
	.quad	RTTI_$SYSTEM_$$_TGUID
.Le135:
	.size	RTTI_$SYSTEM_$$_TGUID$indirect, .Le135 - RTTI_$SYSTEM_$$_TGUID$indirect

.section .data.n_init_$system_$$_jmp_buf
	.balign 8
.globl	INIT_$SYSTEM_$$_JMP_BUF$indirect
	.type	INIT_$SYSTEM_$$_JMP_BUF$indirect,@object
INIT_$SYSTEM_$$_JMP_BUF$indirect:
	.quad	INIT_$SYSTEM_$$_JMP_BUF
.Le136:
	.size	INIT_$SYSTEM_$$_JMP_BUF$indirect, .Le136 - INIT_$SYSTEM_$$_JMP_BUF$indirect

.section .data.n_rtti_$system_$$_jmp_buf
	.balign 8
.globl	RTTI_$SYSTEM_$$_JMP_BUF$indirect
	.type	RTTI_$SYSTEM_$$_JMP_BUF$indirect,@object
RTTI_$SYSTEM_$$_JMP_BUF$indirect:
	.quad	RTTI_$SYSTEM_$$_JMP_BUF
.Le137:
	.size	RTTI_$SYSTEM_$$_JMP_BUF$indirect, .Le137 - RTTI_$SYSTEM_$$_JMP_BUF$indirect

.section .data.n_init_$system_$$_texceptaddr
	.balign 8
.globl	INIT_$SYSTEM_$$_TEXCEPTADDR$indirect
	.type	INIT_$SYSTEM_$$_TEXCEPTADDR$indirect,@object
INIT_$SYSTEM_$$_TEXCEPTADDR$indirect:
	.quad	INIT_$SYSTEM_$$_TEXCEPTADDR
.Le138:
	.size	INIT_$SYSTEM_$$_TEXCEPTADDR$indirect, .Le138 - INIT_$SYSTEM_$$_TEXCEPTADDR$indirect

.section .data.n_rtti_$system_$$_texceptaddr
	.balign 8
.globl	RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect
	.type	RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect,@object
RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect:
	.quad	RTTI_$SYSTEM_$$_TEXCEPTADDR
.Le139:
	.size	RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect, .Le139 - RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect

.section .data.n_rtti_$system_$$_pchar
	.balign 8
.globl	RTTI_$SYSTEM_$$_PCHAR$indirect
	.type	RTTI_$SYSTEM_$$_PCHAR$indirect,@object
RTTI_$SYSTEM_$$_PCHAR$indirect:
	.quad	RTTI_$SYSTEM_$$_PCHAR
.Le140:
	.size	RTTI_$SYSTEM_$$_PCHAR$indirect, .Le140 - RTTI_$SYSTEM_$$_PCHAR$indirect

.section .data.n_rtti_$system_$$_pwidechar
	.balign 8
.globl	RTTI_$SYSTEM_$$_PWIDECHAR$indirect
	.type	RTTI_$SYSTEM_$$_PWIDECHAR$indirect,@object
RTTI_$SYSTEM_$$_PWIDECHAR$indirect:
	.quad	RTTI_$SYSTEM_$$_PWIDECHAR
.Le141:
	.size	RTTI_$SYSTEM_$$_PWIDECHAR$indirect, .Le141 - RTTI_$SYSTEM_$$_PWIDECHAR$indirect

.section .data.n_init_$system_$$_tvarrec
	.balign 8
.globl	INIT_$SYSTEM_$$_TVARREC$indirect
	.type	INIT_$SYSTEM_$$_TVARREC$indirect,@object
INIT_$SYSTEM_$$_TVARREC$indirect:
	.quad	INIT_$SYSTEM_$$_TVARREC
.Le142:
	.size	INIT_$SYSTEM_$$_TVARREC$indirect, .Le142 - INIT_$SYSTEM_$$_TVARREC$indirect

.section .data.n_rtti_$system_$$_tvarrec
	.balign 8
.globl	RTTI_$SYSTEM_$$_TVARREC$indirect
	.type	RTTI_$SYSTEM_$$_TVARREC$indirect,@object
RTTI_$SYSTEM_$$_TVARREC$indirect:
	.quad	RTTI_$SYSTEM_$$_TVARREC
.Le143:
	.size	RTTI_$SYSTEM_$$_TVARREC$indirect, .Le143 - RTTI_$SYSTEM_$$_TVARREC$indirect

.section .data.n_init_$system_$$_tresourcestringrecord
	.balign 8
.globl	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect
	.type	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect,@object
INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect:
	.quad	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD
.Le144:
	.size	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect, .Le144 - INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect

.section .data.n_rtti_$system_$$_tresourcestringrecord
	.balign 8
.globl	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect
	.type	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect,@object
RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect:
	.quad	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD
.Le145:
	.size	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect, .Le145 - RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect

.section .data.n_rtti_$system_$$_trelocatethreadvarhandler
	.balign 8
.globl	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect
	.type	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect,@object
RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect:
	.quad	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER
.Le146:
	.size	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect, .Le146 - RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect
# End asmlist al_indirectglobals
.section .note.GNU-stack,"",%progbits

