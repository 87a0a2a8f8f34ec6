	.file "system.pas"
# Begin asmlist al_procedures

.section .text.n_kzr_initializeunits
	.balign 16,0x90
.globl	kzr_initializeunits
	.type	kzr_initializeunits,@function
kzr_initializeunits:
	pushl	%ebp
	movl	%esp,%ebp
	movl	%ebp,%esp
	popl	%ebp
	ret
.Le0:
	.size	kzr_initializeunits, .Le0 - kzr_initializeunits

.section .text.n_kzr_libinitializeunits
	.balign 16,0x90
.globl	kzr_libinitializeunits
	.type	kzr_libinitializeunits,@function
kzr_libinitializeunits:
	pushl	%ebp
	movl	%esp,%ebp
	movl	%ebp,%esp
	popl	%ebp
	ret
.Le1:
	.size	kzr_libinitializeunits, .Le1 - kzr_libinitializeunits

.section .text.n_kzr_do_exit
	.balign 16,0x90
.globl	kzr_do_exit
	.type	kzr_do_exit,@function
kzr_do_exit:
	pushl	%ebp
	movl	%esp,%ebp
	movl	%ebp,%esp
	popl	%ebp
	ret
.Le2:
	.size	kzr_do_exit, .Le2 - kzr_do_exit
# End asmlist al_procedures
# Begin asmlist al_globals

.section .bss
	.balign 4
	.globl KZR_THREADVAR_RELOCATE
	.type KZR_THREADVAR_RELOCATE,@object
	.size KZR_THREADVAR_RELOCATE,4
KZR_THREADVAR_RELOCATE:
	.zero 4
# End asmlist al_globals
# Begin asmlist al_rtti

.section .data.n_rtti_$system_$$_formal
	.balign 4
.globl	RTTI_$SYSTEM_$$_formal
	.type	RTTI_$SYSTEM_$$_formal,@object
RTTI_$SYSTEM_$$_formal:
	.byte	0,7
	.ascii	"$formal"
.Le3:
	.size	RTTI_$SYSTEM_$$_formal, .Le3 - RTTI_$SYSTEM_$$_formal

.section .data.n_rtti_$system_$$_typedformal
	.balign 4
.globl	RTTI_$SYSTEM_$$_typedformal
	.type	RTTI_$SYSTEM_$$_typedformal,@object
RTTI_$SYSTEM_$$_typedformal:
	.byte	0,12
	.ascii	"$typedformal"
.Le4:
	.size	RTTI_$SYSTEM_$$_typedformal, .Le4 - RTTI_$SYSTEM_$$_typedformal

.section .data.n_rtti_$system_$$_void
	.balign 4
.globl	RTTI_$SYSTEM_$$_void
	.type	RTTI_$SYSTEM_$$_void,@object
RTTI_$SYSTEM_$$_void:
	.byte	1,5
	.ascii	"$void"
	.byte	1
	.long	0,0
.Le5:
	.size	RTTI_$SYSTEM_$$_void, .Le5 - RTTI_$SYSTEM_$$_void

.section .data.n_rtti_$system_$$_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_POINTER
	.type	RTTI_$SYSTEM_$$_POINTER,@object
RTTI_$SYSTEM_$$_POINTER:
	.byte	29,7
	.ascii	"Pointer"
	.long	0
.Le6:
	.size	RTTI_$SYSTEM_$$_POINTER, .Le6 - RTTI_$SYSTEM_$$_POINTER

.section .data.n_rtti_$system_$$_byte
	.balign 4
.globl	RTTI_$SYSTEM_$$_BYTE
	.type	RTTI_$SYSTEM_$$_BYTE,@object
RTTI_$SYSTEM_$$_BYTE:
	.byte	1,4
	.ascii	"Byte"
	.byte	1
	.long	0,255
.Le7:
	.size	RTTI_$SYSTEM_$$_BYTE, .Le7 - RTTI_$SYSTEM_$$_BYTE

.section .data.n_rtti_$system_$$_shortint
	.balign 4
.globl	RTTI_$SYSTEM_$$_SHORTINT
	.type	RTTI_$SYSTEM_$$_SHORTINT,@object
RTTI_$SYSTEM_$$_SHORTINT:
	.byte	1,8
	.ascii	"ShortInt"
	.byte	0
	.long	-128,127
.Le8:
	.size	RTTI_$SYSTEM_$$_SHORTINT, .Le8 - RTTI_$SYSTEM_$$_SHORTINT

.section .data.n_rtti_$system_$$_word
	.balign 4
.globl	RTTI_$SYSTEM_$$_WORD
	.type	RTTI_$SYSTEM_$$_WORD,@object
RTTI_$SYSTEM_$$_WORD:
	.byte	1,4
	.ascii	"Word"
	.byte	3
	.long	0,65535
.Le9:
	.size	RTTI_$SYSTEM_$$_WORD, .Le9 - RTTI_$SYSTEM_$$_WORD

.section .data.n_rtti_$system_$$_smallint
	.balign 4
.globl	RTTI_$SYSTEM_$$_SMALLINT
	.type	RTTI_$SYSTEM_$$_SMALLINT,@object
RTTI_$SYSTEM_$$_SMALLINT:
	.byte	1,8
	.ascii	"SmallInt"
	.byte	2
	.long	-32768,32767
.Le10:
	.size	RTTI_$SYSTEM_$$_SMALLINT, .Le10 - RTTI_$SYSTEM_$$_SMALLINT

.section .data.n_rtti_$system_$$_longword
	.balign 4
.globl	RTTI_$SYSTEM_$$_LONGWORD
	.type	RTTI_$SYSTEM_$$_LONGWORD,@object
RTTI_$SYSTEM_$$_LONGWORD:
	.byte	1,8
	.ascii	"LongWord"
	.byte	5
	.long	0,-1
.Le11:
	.size	RTTI_$SYSTEM_$$_LONGWORD, .Le11 - RTTI_$SYSTEM_$$_LONGWORD

.section .data.n_rtti_$system_$$_longint
	.balign 4
.globl	RTTI_$SYSTEM_$$_LONGINT
	.type	RTTI_$SYSTEM_$$_LONGINT,@object
RTTI_$SYSTEM_$$_LONGINT:
	.byte	1,7
	.ascii	"LongInt"
	.byte	4
	.long	-2147483648,2147483647
.Le12:
	.size	RTTI_$SYSTEM_$$_LONGINT, .Le12 - RTTI_$SYSTEM_$$_LONGINT

.section .data.n_rtti_$system_$$_qword
	.balign 4
.globl	RTTI_$SYSTEM_$$_QWORD
	.type	RTTI_$SYSTEM_$$_QWORD,@object
RTTI_$SYSTEM_$$_QWORD:
	.byte	20,5
	.ascii	"QWord"
	.byte	7
	.long	0,0
	.long	4294967295,4294967295
.Le13:
	.size	RTTI_$SYSTEM_$$_QWORD, .Le13 - RTTI_$SYSTEM_$$_QWORD

.section .data.n_rtti_$system_$$_int64
	.balign 4
.globl	RTTI_$SYSTEM_$$_INT64
	.type	RTTI_$SYSTEM_$$_INT64,@object
RTTI_$SYSTEM_$$_INT64:
	.byte	19,5
	.ascii	"Int64"
	.byte	6
	.long	0,2147483648
	.long	4294967295,2147483647
.Le14:
	.size	RTTI_$SYSTEM_$$_INT64, .Le14 - RTTI_$SYSTEM_$$_INT64

.section .data.n_rtti_$system_$$_uint128
	.balign 4
.globl	RTTI_$SYSTEM_$$_uint128
	.type	RTTI_$SYSTEM_$$_uint128,@object
RTTI_$SYSTEM_$$_uint128:
	.byte	1,8
	.ascii	"$uint128"
	.byte	1
	.long	0,0
.Le15:
	.size	RTTI_$SYSTEM_$$_uint128, .Le15 - RTTI_$SYSTEM_$$_uint128

.section .data.n_rtti_$system_$$_int128
	.balign 4
.globl	RTTI_$SYSTEM_$$_int128
	.type	RTTI_$SYSTEM_$$_int128,@object
RTTI_$SYSTEM_$$_int128:
	.byte	1,7
	.ascii	"$int128"
	.byte	1
	.long	0,0
.Le16:
	.size	RTTI_$SYSTEM_$$_int128, .Le16 - RTTI_$SYSTEM_$$_int128

.section .data.n_rtti_$system_$$_boolean
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN
	.type	RTTI_$SYSTEM_$$_BOOLEAN,@object
RTTI_$SYSTEM_$$_BOOLEAN:
	.byte	18,7
	.ascii	"Boolean"
	.byte	1
	.long	0,1
.Le17:
	.size	RTTI_$SYSTEM_$$_BOOLEAN, .Le17 - RTTI_$SYSTEM_$$_BOOLEAN

.section .data.n_rtti_$system_$$_boolean8
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN8
	.type	RTTI_$SYSTEM_$$_BOOLEAN8,@object
RTTI_$SYSTEM_$$_BOOLEAN8:
	.byte	18,8
	.ascii	"Boolean8"
	.byte	1
	.long	0,1
.Le18:
	.size	RTTI_$SYSTEM_$$_BOOLEAN8, .Le18 - RTTI_$SYSTEM_$$_BOOLEAN8

.section .data.n_rtti_$system_$$_boolean16
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN16
	.type	RTTI_$SYSTEM_$$_BOOLEAN16,@object
RTTI_$SYSTEM_$$_BOOLEAN16:
	.byte	18,9
	.ascii	"Boolean16"
	.byte	3
	.long	0,1
.Le19:
	.size	RTTI_$SYSTEM_$$_BOOLEAN16, .Le19 - RTTI_$SYSTEM_$$_BOOLEAN16

.section .data.n_rtti_$system_$$_boolean32
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN32
	.type	RTTI_$SYSTEM_$$_BOOLEAN32,@object
RTTI_$SYSTEM_$$_BOOLEAN32:
	.byte	18,9
	.ascii	"Boolean32"
	.byte	5
	.long	0,1
.Le20:
	.size	RTTI_$SYSTEM_$$_BOOLEAN32, .Le20 - RTTI_$SYSTEM_$$_BOOLEAN32

.section .data.n_rtti_$system_$$_boolean64
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN64
	.type	RTTI_$SYSTEM_$$_BOOLEAN64,@object
RTTI_$SYSTEM_$$_BOOLEAN64:
	.byte	18,9
	.ascii	"Boolean64"
	.byte	7
	.long	0,0
	.long	1,0
.Le21:
	.size	RTTI_$SYSTEM_$$_BOOLEAN64, .Le21 - RTTI_$SYSTEM_$$_BOOLEAN64

.section .data.n_rtti_$system_$$_bytebool
	.balign 4
.globl	RTTI_$SYSTEM_$$_BYTEBOOL
	.type	RTTI_$SYSTEM_$$_BYTEBOOL,@object
RTTI_$SYSTEM_$$_BYTEBOOL:
	.byte	18,8
	.ascii	"ByteBool"
	.byte	0
	.long	-2147483648,2147483647
.Le22:
	.size	RTTI_$SYSTEM_$$_BYTEBOOL, .Le22 - RTTI_$SYSTEM_$$_BYTEBOOL

.section .data.n_rtti_$system_$$_wordbool
	.balign 4
.globl	RTTI_$SYSTEM_$$_WORDBOOL
	.type	RTTI_$SYSTEM_$$_WORDBOOL,@object
RTTI_$SYSTEM_$$_WORDBOOL:
	.byte	18,8
	.ascii	"WordBool"
	.byte	2
	.long	-2147483648,2147483647
.Le23:
	.size	RTTI_$SYSTEM_$$_WORDBOOL, .Le23 - RTTI_$SYSTEM_$$_WORDBOOL

.section .data.n_rtti_$system_$$_longbool
	.balign 4
.globl	RTTI_$SYSTEM_$$_LONGBOOL
	.type	RTTI_$SYSTEM_$$_LONGBOOL,@object
RTTI_$SYSTEM_$$_LONGBOOL:
	.byte	18,8
	.ascii	"LongBool"
	.byte	4
	.long	-2147483648,2147483647
.Le24:
	.size	RTTI_$SYSTEM_$$_LONGBOOL, .Le24 - RTTI_$SYSTEM_$$_LONGBOOL

.section .data.n_rtti_$system_$$_qwordbool
	.balign 4
.globl	RTTI_$SYSTEM_$$_QWORDBOOL
	.type	RTTI_$SYSTEM_$$_QWORDBOOL,@object
RTTI_$SYSTEM_$$_QWORDBOOL:
	.byte	18,9
	.ascii	"QWordBool"
	.byte	6
	.long	0,2147483648
	.long	4294967295,2147483647
.Le25:
	.size	RTTI_$SYSTEM_$$_QWORDBOOL, .Le25 - RTTI_$SYSTEM_$$_QWORDBOOL

.section .data.n_rtti_$system_$$_char
	.balign 4
.globl	RTTI_$SYSTEM_$$_CHAR
	.type	RTTI_$SYSTEM_$$_CHAR,@object
RTTI_$SYSTEM_$$_CHAR:
	.byte	2,4
	.ascii	"Char"
	.byte	1
	.long	0,255
.Le26:
	.size	RTTI_$SYSTEM_$$_CHAR, .Le26 - RTTI_$SYSTEM_$$_CHAR

.section .data.n_rtti_$system_$$_widechar
	.balign 4
.globl	RTTI_$SYSTEM_$$_WIDECHAR
	.type	RTTI_$SYSTEM_$$_WIDECHAR,@object
RTTI_$SYSTEM_$$_WIDECHAR:
	.byte	17,8
	.ascii	"WideChar"
	.byte	3
	.long	0,65535
.Le27:
	.size	RTTI_$SYSTEM_$$_WIDECHAR, .Le27 - RTTI_$SYSTEM_$$_WIDECHAR

.section .data.n_rtti_$system_$$_shortstring
	.balign 4
.globl	RTTI_$SYSTEM_$$_SHORTSTRING
	.type	RTTI_$SYSTEM_$$_SHORTSTRING,@object
RTTI_$SYSTEM_$$_SHORTSTRING:
	.byte	7,11
	.ascii	"ShortString"
	.byte	255
.Le28:
	.size	RTTI_$SYSTEM_$$_SHORTSTRING, .Le28 - RTTI_$SYSTEM_$$_SHORTSTRING

.section .data.n_rtti_$system_$$_longstring
	.balign 4
.globl	RTTI_$SYSTEM_$$_longstring
	.type	RTTI_$SYSTEM_$$_longstring,@object
RTTI_$SYSTEM_$$_longstring:
	.byte	8,11
	.ascii	"$longstring"
.Le29:
	.size	RTTI_$SYSTEM_$$_longstring, .Le29 - RTTI_$SYSTEM_$$_longstring

.section .data.n_rtti_$system_$$_ansistring
	.balign 4
.globl	RTTI_$SYSTEM_$$_ANSISTRING
	.type	RTTI_$SYSTEM_$$_ANSISTRING,@object
RTTI_$SYSTEM_$$_ANSISTRING:
	.byte	9,10
	.ascii	"AnsiString"
	.short	0
.Le30:
	.size	RTTI_$SYSTEM_$$_ANSISTRING, .Le30 - RTTI_$SYSTEM_$$_ANSISTRING

.section .data.n_rtti_$system_$$_widestring
	.balign 4
.globl	RTTI_$SYSTEM_$$_WIDESTRING
	.type	RTTI_$SYSTEM_$$_WIDESTRING,@object
RTTI_$SYSTEM_$$_WIDESTRING:
	.byte	24,10
	.ascii	"WideString"
.Le31:
	.size	RTTI_$SYSTEM_$$_WIDESTRING, .Le31 - RTTI_$SYSTEM_$$_WIDESTRING

.section .data.n_rtti_$system_$$_unicodestring
	.balign 4
.globl	RTTI_$SYSTEM_$$_UNICODESTRING
	.type	RTTI_$SYSTEM_$$_UNICODESTRING,@object
RTTI_$SYSTEM_$$_UNICODESTRING:
	.byte	24,13
	.ascii	"UnicodeString"
.Le32:
	.size	RTTI_$SYSTEM_$$_UNICODESTRING, .Le32 - RTTI_$SYSTEM_$$_UNICODESTRING

.section .data.n_rtti_$system_$$_openstring
	.balign 4
.globl	RTTI_$SYSTEM_$$_OPENSTRING
	.type	RTTI_$SYSTEM_$$_OPENSTRING,@object
RTTI_$SYSTEM_$$_OPENSTRING:
	.byte	7,10
	.ascii	"OpenString"
	.byte	0
.Le33:
	.size	RTTI_$SYSTEM_$$_OPENSTRING, .Le33 - RTTI_$SYSTEM_$$_OPENSTRING

.section .data.n_rtti_$system_$$_single
	.balign 4
.globl	RTTI_$SYSTEM_$$_SINGLE
	.type	RTTI_$SYSTEM_$$_SINGLE,@object
RTTI_$SYSTEM_$$_SINGLE:
	.byte	4,6
	.ascii	"Single"
	.byte	0
.Le34:
	.size	RTTI_$SYSTEM_$$_SINGLE, .Le34 - RTTI_$SYSTEM_$$_SINGLE

.section .data.n_rtti_$system_$$_double
	.balign 4
.globl	RTTI_$SYSTEM_$$_DOUBLE
	.type	RTTI_$SYSTEM_$$_DOUBLE,@object
RTTI_$SYSTEM_$$_DOUBLE:
	.byte	4,6
	.ascii	"Double"
	.byte	1
.Le35:
	.size	RTTI_$SYSTEM_$$_DOUBLE, .Le35 - RTTI_$SYSTEM_$$_DOUBLE

.section .data.n_rtti_$system_$$_extended
	.balign 4
.globl	RTTI_$SYSTEM_$$_EXTENDED
	.type	RTTI_$SYSTEM_$$_EXTENDED,@object
RTTI_$SYSTEM_$$_EXTENDED:
	.byte	4,8
	.ascii	"Extended"
	.byte	2
.Le36:
	.size	RTTI_$SYSTEM_$$_EXTENDED, .Le36 - RTTI_$SYSTEM_$$_EXTENDED

.section .data.n_rtti_$system_$$_cextended
	.balign 4
.globl	RTTI_$SYSTEM_$$_CEXTENDED
	.type	RTTI_$SYSTEM_$$_CEXTENDED,@object
RTTI_$SYSTEM_$$_CEXTENDED:
	.byte	4,9
	.ascii	"CExtended"
	.byte	2
.Le37:
	.size	RTTI_$SYSTEM_$$_CEXTENDED, .Le37 - RTTI_$SYSTEM_$$_CEXTENDED

.section .data.n_rtti_$system_$$_currency
	.balign 4
.globl	RTTI_$SYSTEM_$$_CURRENCY
	.type	RTTI_$SYSTEM_$$_CURRENCY,@object
RTTI_$SYSTEM_$$_CURRENCY:
	.byte	4,8
	.ascii	"Currency"
	.byte	4
.Le38:
	.size	RTTI_$SYSTEM_$$_CURRENCY, .Le38 - RTTI_$SYSTEM_$$_CURRENCY

.section .data.n_rtti_$system_$$_char_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_char_pointer
	.type	RTTI_$SYSTEM_$$_char_pointer,@object
RTTI_$SYSTEM_$$_char_pointer:
	.byte	29,13
	.ascii	"$char_pointer"
	.long	RTTI_$SYSTEM_$$_CHAR$indirect
.Le39:
	.size	RTTI_$SYSTEM_$$_char_pointer, .Le39 - RTTI_$SYSTEM_$$_char_pointer

.section .data.n_rtti_$system_$$_widechar_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_widechar_pointer
	.type	RTTI_$SYSTEM_$$_widechar_pointer,@object
RTTI_$SYSTEM_$$_widechar_pointer:
	.byte	29,17
	.ascii	"$widechar_pointer"
	.long	RTTI_$SYSTEM_$$_WIDECHAR$indirect
.Le40:
	.size	RTTI_$SYSTEM_$$_widechar_pointer, .Le40 - RTTI_$SYSTEM_$$_widechar_pointer

.section .data.n_rtti_$system_$$_parentfp_void_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_parentfp_void_pointer
	.type	RTTI_$SYSTEM_$$_parentfp_void_pointer,@object
RTTI_$SYSTEM_$$_parentfp_void_pointer:
	.byte	29,22
	.ascii	"$parentfp_void_pointer"
	.long	0
.Le41:
	.size	RTTI_$SYSTEM_$$_parentfp_void_pointer, .Le41 - RTTI_$SYSTEM_$$_parentfp_void_pointer

.section .data.n_rtti_$system_$$_nearpointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARPOINTER
	.type	RTTI_$SYSTEM_$$_NEARPOINTER,@object
RTTI_$SYSTEM_$$_NEARPOINTER:
	.byte	29,11
	.ascii	"NearPointer"
	.long	0
.Le42:
	.size	RTTI_$SYSTEM_$$_NEARPOINTER, .Le42 - RTTI_$SYSTEM_$$_NEARPOINTER

.section .data.n_rtti_$system_$$_nearcspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARCSPOINTER
	.type	RTTI_$SYSTEM_$$_NEARCSPOINTER,@object
RTTI_$SYSTEM_$$_NEARCSPOINTER:
	.byte	29,13
	.ascii	"NearCsPointer"
	.long	0
.Le43:
	.size	RTTI_$SYSTEM_$$_NEARCSPOINTER, .Le43 - RTTI_$SYSTEM_$$_NEARCSPOINTER

.section .data.n_rtti_$system_$$_neardspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARDSPOINTER
	.type	RTTI_$SYSTEM_$$_NEARDSPOINTER,@object
RTTI_$SYSTEM_$$_NEARDSPOINTER:
	.byte	29,13
	.ascii	"NearDsPointer"
	.long	0
.Le44:
	.size	RTTI_$SYSTEM_$$_NEARDSPOINTER, .Le44 - RTTI_$SYSTEM_$$_NEARDSPOINTER

.section .data.n_rtti_$system_$$_nearsspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARSSPOINTER
	.type	RTTI_$SYSTEM_$$_NEARSSPOINTER,@object
RTTI_$SYSTEM_$$_NEARSSPOINTER:
	.byte	29,13
	.ascii	"NearSsPointer"
	.long	0
.Le45:
	.size	RTTI_$SYSTEM_$$_NEARSSPOINTER, .Le45 - RTTI_$SYSTEM_$$_NEARSSPOINTER

.section .data.n_rtti_$system_$$_nearespointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARESPOINTER
	.type	RTTI_$SYSTEM_$$_NEARESPOINTER,@object
RTTI_$SYSTEM_$$_NEARESPOINTER:
	.byte	29,13
	.ascii	"NearEsPointer"
	.long	0
.Le46:
	.size	RTTI_$SYSTEM_$$_NEARESPOINTER, .Le46 - RTTI_$SYSTEM_$$_NEARESPOINTER

.section .data.n_rtti_$system_$$_nearfspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARFSPOINTER
	.type	RTTI_$SYSTEM_$$_NEARFSPOINTER,@object
RTTI_$SYSTEM_$$_NEARFSPOINTER:
	.byte	29,13
	.ascii	"NearFsPointer"
	.long	0
.Le47:
	.size	RTTI_$SYSTEM_$$_NEARFSPOINTER, .Le47 - RTTI_$SYSTEM_$$_NEARFSPOINTER

.section .data.n_rtti_$system_$$_neargspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARGSPOINTER
	.type	RTTI_$SYSTEM_$$_NEARGSPOINTER,@object
RTTI_$SYSTEM_$$_NEARGSPOINTER:
	.byte	29,13
	.ascii	"NearGsPointer"
	.long	0
.Le48:
	.size	RTTI_$SYSTEM_$$_NEARGSPOINTER, .Le48 - RTTI_$SYSTEM_$$_NEARGSPOINTER

.section .data.n_rtti_$system_$$_openchararray
	.balign 4
.globl	RTTI_$SYSTEM_$$_openchararray
	.type	RTTI_$SYSTEM_$$_openchararray,@object
RTTI_$SYSTEM_$$_openchararray:
	.byte	12,4
	.ascii	"Char"
	.long	0,0
	.long	RTTI_$SYSTEM_$$_CHAR$indirect
	.byte	1
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
.Le49:
	.size	RTTI_$SYSTEM_$$_openchararray, .Le49 - RTTI_$SYSTEM_$$_openchararray

.section .data.n_rtti_$system_$$_file
	.balign 4
.globl	RTTI_$SYSTEM_$$_file
	.type	RTTI_$SYSTEM_$$_file,@object
RTTI_$SYSTEM_$$_file:
	.byte	0,5
	.ascii	"$file"
.Le50:
	.size	RTTI_$SYSTEM_$$_file, .Le50 - RTTI_$SYSTEM_$$_file

.section .data.n_rtti_$system_$$_variant
	.balign 4
.globl	RTTI_$SYSTEM_$$_VARIANT
	.type	RTTI_$SYSTEM_$$_VARIANT,@object
RTTI_$SYSTEM_$$_VARIANT:
	.byte	11,7
	.ascii	"Variant"
.Le51:
	.size	RTTI_$SYSTEM_$$_VARIANT, .Le51 - RTTI_$SYSTEM_$$_VARIANT

.section .data.n_rtti_$system_$$_olevariant
	.balign 4
.globl	RTTI_$SYSTEM_$$_OLEVARIANT
	.type	RTTI_$SYSTEM_$$_OLEVARIANT,@object
RTTI_$SYSTEM_$$_OLEVARIANT:
	.byte	11,10
	.ascii	"OleVariant"
.Le52:
	.size	RTTI_$SYSTEM_$$_OLEVARIANT, .Le52 - RTTI_$SYSTEM_$$_OLEVARIANT

.section .data.n_rtti_$system_$$_comp
	.balign 4
.globl	RTTI_$SYSTEM_$$_COMP
	.type	RTTI_$SYSTEM_$$_COMP,@object
RTTI_$SYSTEM_$$_COMP:
	.byte	4,4
	.ascii	"Comp"
	.byte	3
.Le53:
	.size	RTTI_$SYSTEM_$$_COMP, .Le53 - RTTI_$SYSTEM_$$_COMP

.section .data.n_rtti_$system_$$_text
	.balign 4
.globl	RTTI_$SYSTEM_$$_TEXT
	.type	RTTI_$SYSTEM_$$_TEXT,@object
RTTI_$SYSTEM_$$_TEXT:
	.byte	0,4
	.ascii	"Text"
.Le54:
	.size	RTTI_$SYSTEM_$$_TEXT, .Le54 - RTTI_$SYSTEM_$$_TEXT

.section .data.n_rtti_$system_$$_typedfile
	.balign 4
.globl	RTTI_$SYSTEM_$$_TYPEDFILE
	.type	RTTI_$SYSTEM_$$_TYPEDFILE,@object
RTTI_$SYSTEM_$$_TYPEDFILE:
	.byte	0,9
	.ascii	"TypedFile"
.Le55:
	.size	RTTI_$SYSTEM_$$_TYPEDFILE, .Le55 - RTTI_$SYSTEM_$$_TYPEDFILE

.section .data.n_init_$system_$$___vtbl_ptr_type
	.balign 4
.globl	INIT_$SYSTEM_$$___vtbl_ptr_type
	.type	INIT_$SYSTEM_$$___vtbl_ptr_type,@object
INIT_$SYSTEM_$$___vtbl_ptr_type:
	.byte	13,16
	.ascii	"$__vtbl_ptr_type"
	.long	0,20,0,0,0
.Le56:
	.size	INIT_$SYSTEM_$$___vtbl_ptr_type, .Le56 - INIT_$SYSTEM_$$___vtbl_ptr_type

.section .data.n_rtti_$system_$$_pvmt
	.balign 4
.globl	RTTI_$SYSTEM_$$_pvmt
	.type	RTTI_$SYSTEM_$$_pvmt,@object
RTTI_$SYSTEM_$$_pvmt:
	.byte	29,5
	.ascii	"$pvmt"
	.long	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect
.Le57:
	.size	RTTI_$SYSTEM_$$_pvmt, .Le57 - RTTI_$SYSTEM_$$_pvmt

.section .data.n_rtti_$system_$$_def00000038
	.balign 4
.globl	RTTI_$SYSTEM_$$_def00000038
	.type	RTTI_$SYSTEM_$$_def00000038,@object
RTTI_$SYSTEM_$$_def00000038:
	.byte	29,0
	.long	RTTI_$SYSTEM_$$_SHORTSTRING$indirect
.Le58:
	.size	RTTI_$SYSTEM_$$_def00000038, .Le58 - RTTI_$SYSTEM_$$_def00000038

.section .data.n_rtti_$system_$$_def00000039
	.balign 4
.globl	RTTI_$SYSTEM_$$_def00000039
	.type	RTTI_$SYSTEM_$$_def00000039,@object
RTTI_$SYSTEM_$$_def00000039:
	.byte	12,0
	.long	4,1
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.byte	1
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
.Le59:
	.size	RTTI_$SYSTEM_$$_def00000039, .Le59 - RTTI_$SYSTEM_$$_def00000039

.section .data.n_rtti_$system_$$___vtbl_ptr_type
	.balign 4
.globl	RTTI_$SYSTEM_$$___vtbl_ptr_type
	.type	RTTI_$SYSTEM_$$___vtbl_ptr_type,@object
RTTI_$SYSTEM_$$___vtbl_ptr_type:
	.byte	13,16
	.ascii	"$__vtbl_ptr_type"
	.long	INIT_$SYSTEM_$$___vtbl_ptr_type
	.long	20,5
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_pvmt$indirect
	.long	8
	.long	RTTI_$SYSTEM_$$_def00000038$indirect
	.long	12
	.long	RTTI_$SYSTEM_$$_def00000039$indirect
	.long	16
.Le60:
	.size	RTTI_$SYSTEM_$$___vtbl_ptr_type, .Le60 - RTTI_$SYSTEM_$$___vtbl_ptr_type

.section .data.n_rtti_$system_$$_vtblarray
	.balign 4
.globl	RTTI_$SYSTEM_$$_vtblarray
	.type	RTTI_$SYSTEM_$$_vtblarray,@object
RTTI_$SYSTEM_$$_vtblarray:
	.byte	12,10
	.ascii	"$vtblarray"
	.long	8,2
	.long	RTTI_$SYSTEM_$$_pvmt$indirect
	.byte	1
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
.Le61:
	.size	RTTI_$SYSTEM_$$_vtblarray, .Le61 - RTTI_$SYSTEM_$$_vtblarray

.section .data.n_init_$system_$$_methodpointer
	.balign 4
.globl	INIT_$SYSTEM_$$_methodpointer
	.type	INIT_$SYSTEM_$$_methodpointer,@object
INIT_$SYSTEM_$$_methodpointer:
	.byte	13,14
	.ascii	"$methodpointer"
	.long	0,8,0,0,0
.Le62:
	.size	INIT_$SYSTEM_$$_methodpointer, .Le62 - INIT_$SYSTEM_$$_methodpointer

.section .data.n_rtti_$system_$$_methodpointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_methodpointer
	.type	RTTI_$SYSTEM_$$_methodpointer,@object
RTTI_$SYSTEM_$$_methodpointer:
	.byte	13,14
	.ascii	"$methodpointer"
	.long	INIT_$SYSTEM_$$_methodpointer
	.long	8,2
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
.Le63:
	.size	RTTI_$SYSTEM_$$_methodpointer, .Le63 - RTTI_$SYSTEM_$$_methodpointer

.section .data.n_init_$system_$$_nestedprocpointer
	.balign 4
.globl	INIT_$SYSTEM_$$_nestedprocpointer
	.type	INIT_$SYSTEM_$$_nestedprocpointer,@object
INIT_$SYSTEM_$$_nestedprocpointer:
	.byte	13,18
	.ascii	"$nestedprocpointer"
	.long	0,8,0,0,0
.Le64:
	.size	INIT_$SYSTEM_$$_nestedprocpointer, .Le64 - INIT_$SYSTEM_$$_nestedprocpointer

.section .data.n_rtti_$system_$$_nestedprocpointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_nestedprocpointer
	.type	RTTI_$SYSTEM_$$_nestedprocpointer,@object
RTTI_$SYSTEM_$$_nestedprocpointer:
	.byte	13,18
	.ascii	"$nestedprocpointer"
	.long	INIT_$SYSTEM_$$_nestedprocpointer
	.long	8,2
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect
	.long	4
.Le65:
	.size	RTTI_$SYSTEM_$$_nestedprocpointer, .Le65 - RTTI_$SYSTEM_$$_nestedprocpointer

.section .data.n_rtti_$system_$$_ttypekind
	.balign 4
.globl	RTTI_$SYSTEM_$$_TTYPEKIND
	.type	RTTI_$SYSTEM_$$_TTYPEKIND,@object
RTTI_$SYSTEM_$$_TTYPEKIND:
	.byte	3,9
	.ascii	"TTypeKind"
	.byte	5
	.long	0,29,0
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
	.byte	0
.Le66:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND, .Le66 - RTTI_$SYSTEM_$$_TTYPEKIND

.section .data.n_rtti_$system_$$_ttypekind_s2o
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_s2o
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_s2o,@object
RTTI_$SYSTEM_$$_TTYPEKIND_s2o:
	.long	30,12
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+138
	.long	9
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+108
	.long	18
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+192
	.long	2
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+44
	.long	15
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+167
	.long	28
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+285
	.long	21
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+215
	.long	3
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+51
	.long	27
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+278
	.long	4
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+65
	.long	26
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+269
	.long	19
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+199
	.long	1
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+34
	.long	14
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+155
	.long	22
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+226
	.long	8
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+98
	.long	6
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+79
	.long	16
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+175
	.long	29
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+296
	.long	23
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+241
	.long	20
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+207
	.long	13
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+146
	.long	5
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+73
	.long	7
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+88
	.long	25
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+261
	.long	0
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+24
	.long	24
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+251
	.long	11
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+128
	.long	17
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+184
	.long	10
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+118
.Le67:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_s2o, .Le67 - RTTI_$SYSTEM_$$_TTYPEKIND_s2o

.section .data.n_rtti_$system_$$_ttypekind_o2s
	.balign 8
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_o2s
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_o2s,@object
RTTI_$SYSTEM_$$_TTYPEKIND_o2s:
	.long	0
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+24
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+34
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+44
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+51
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+65
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+73
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+79
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+88
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+98
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+108
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+118
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+128
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+138
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+146
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+155
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+167
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+175
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+184
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+192
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+199
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+207
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+215
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+226
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+241
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+251
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+261
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+269
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+278
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+285
	.long	RTTI_$SYSTEM_$$_TTYPEKIND+296
.Le68:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_o2s, .Le68 - RTTI_$SYSTEM_$$_TTYPEKIND_o2s

.section .data.n_init_$system_$$_tguid
	.balign 4
.globl	INIT_$SYSTEM_$$_TGUID
	.type	INIT_$SYSTEM_$$_TGUID,@object
INIT_$SYSTEM_$$_TGUID:
	.byte	13,5
	.ascii	"TGUID"
	.long	0,16,0,0,0
.Le69:
	.size	INIT_$SYSTEM_$$_TGUID, .Le69 - INIT_$SYSTEM_$$_TGUID

.section .data.n_rtti_$system_$$_def0000003f
	.balign 4
.globl	RTTI_$SYSTEM_$$_def0000003F
	.type	RTTI_$SYSTEM_$$_def0000003F,@object
RTTI_$SYSTEM_$$_def0000003F:
	.byte	12,0
	.long	8,8
	.long	RTTI_$SYSTEM_$$_BYTE$indirect
	.byte	1
	.long	RTTI_$SYSTEM_$$_SHORTINT$indirect
.Le70:
	.size	RTTI_$SYSTEM_$$_def0000003F, .Le70 - RTTI_$SYSTEM_$$_def0000003F

.section .data.n_rtti_$system_$$_tguid
	.balign 4
.globl	RTTI_$SYSTEM_$$_TGUID
	.type	RTTI_$SYSTEM_$$_TGUID,@object
RTTI_$SYSTEM_$$_TGUID:
	.byte	13,5
	.ascii	"TGUID"
	.long	INIT_$SYSTEM_$$_TGUID
	.long	16,4
	.long	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_WORD$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_WORD$indirect
	.long	6
	.long	RTTI_$SYSTEM_$$_def0000003F$indirect
	.long	8
.Le71:
	.size	RTTI_$SYSTEM_$$_TGUID, .Le71 - RTTI_$SYSTEM_$$_TGUID

.section .data.n_init_$system_$$_jmp_buf
	.balign 4
.globl	INIT_$SYSTEM_$$_JMP_BUF
	.type	INIT_$SYSTEM_$$_JMP_BUF,@object
INIT_$SYSTEM_$$_JMP_BUF:
	.byte	13,7
	.ascii	"JMP_BUF"
	.long	0,16,0,0,0
.Le72:
	.size	INIT_$SYSTEM_$$_JMP_BUF, .Le72 - INIT_$SYSTEM_$$_JMP_BUF

.section .data.n_rtti_$system_$$_jmp_buf
	.balign 4
.globl	RTTI_$SYSTEM_$$_JMP_BUF
	.type	RTTI_$SYSTEM_$$_JMP_BUF,@object
RTTI_$SYSTEM_$$_JMP_BUF:
	.byte	13,7
	.ascii	"JMP_BUF"
	.long	INIT_$SYSTEM_$$_JMP_BUF
	.long	16,2
	.long	RTTI_$SYSTEM_$$_INT64$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	8
.Le73:
	.size	RTTI_$SYSTEM_$$_JMP_BUF, .Le73 - RTTI_$SYSTEM_$$_JMP_BUF

.section .data.n_init_$system_$$_texceptaddr
	.balign 4
.globl	INIT_$SYSTEM_$$_TEXCEPTADDR
	.type	INIT_$SYSTEM_$$_TEXCEPTADDR,@object
INIT_$SYSTEM_$$_TEXCEPTADDR:
	.byte	13,11
	.ascii	"TEXCEPTADDR"
	.long	0,12,0,0,0
.Le74:
	.size	INIT_$SYSTEM_$$_TEXCEPTADDR, .Le74 - INIT_$SYSTEM_$$_TEXCEPTADDR

.section .data.n_rtti_$system_$$_texceptaddr
	.balign 4
.globl	RTTI_$SYSTEM_$$_TEXCEPTADDR
	.type	RTTI_$SYSTEM_$$_TEXCEPTADDR,@object
RTTI_$SYSTEM_$$_TEXCEPTADDR:
	.byte	13,11
	.ascii	"TEXCEPTADDR"
	.long	INIT_$SYSTEM_$$_TEXCEPTADDR
	.long	12,3
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
	.long	8
.Le75:
	.size	RTTI_$SYSTEM_$$_TEXCEPTADDR, .Le75 - RTTI_$SYSTEM_$$_TEXCEPTADDR

.section .data.n_rtti_$system_$$_pchar
	.balign 4
.globl	RTTI_$SYSTEM_$$_PCHAR
	.type	RTTI_$SYSTEM_$$_PCHAR,@object
RTTI_$SYSTEM_$$_PCHAR:
	.byte	29,5
	.ascii	"PChar"
	.long	RTTI_$SYSTEM_$$_CHAR$indirect
.Le76:
	.size	RTTI_$SYSTEM_$$_PCHAR, .Le76 - RTTI_$SYSTEM_$$_PCHAR

.section .data.n_rtti_$system_$$_pwidechar
	.balign 4
.globl	RTTI_$SYSTEM_$$_PWIDECHAR
	.type	RTTI_$SYSTEM_$$_PWIDECHAR,@object
RTTI_$SYSTEM_$$_PWIDECHAR:
	.byte	29,9
	.ascii	"PWideChar"
	.long	RTTI_$SYSTEM_$$_WIDECHAR$indirect
.Le77:
	.size	RTTI_$SYSTEM_$$_PWIDECHAR, .Le77 - RTTI_$SYSTEM_$$_PWIDECHAR

.section .data.n_init_$system_$$_tvarrec
	.balign 4
.globl	INIT_$SYSTEM_$$_TVARREC
	.type	INIT_$SYSTEM_$$_TVARREC,@object
INIT_$SYSTEM_$$_TVARREC:
	.byte	13,7
	.ascii	"TVarRec"
	.long	0,8,0,0,0
.Le78:
	.size	INIT_$SYSTEM_$$_TVARREC, .Le78 - INIT_$SYSTEM_$$_TVARREC

.section .data.n_rtti_$system_$$_tvarrec
	.balign 4
.globl	RTTI_$SYSTEM_$$_TVARREC
	.type	RTTI_$SYSTEM_$$_TVARREC,@object
RTTI_$SYSTEM_$$_TVARREC:
	.byte	13,7
	.ascii	"TVarRec"
	.long	INIT_$SYSTEM_$$_TVARREC
	.long	8,20
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_LONGINT$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_BOOLEAN$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_CHAR$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_PCHAR$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_WIDECHAR$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_PWIDECHAR$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.long	4
.Le79:
	.size	RTTI_$SYSTEM_$$_TVARREC, .Le79 - RTTI_$SYSTEM_$$_TVARREC

.section .data.n_init_$system_$$_tresourcestringrecord
	.balign 4
.globl	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD
	.type	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD,@object
INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD:
	.byte	13,21
	.ascii	"TResourceStringRecord"
	.long	0,16,0,0,3
	.long	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.long	8
.Le80:
	.size	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD, .Le80 - INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD

.section .data.n_rtti_$system_$$_tresourcestringrecord
	.balign 4
.globl	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD
	.type	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD,@object
RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD:
	.byte	13,21
	.ascii	"TResourceStringRecord"
	.long	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD
	.long	16,4
	.long	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.long	0
	.long	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.long	4
	.long	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.long	8
	.long	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.long	12
.Le81:
	.size	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD, .Le81 - RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD

.section .data.n_rtti_$system_$$_trelocatethreadvarhandler
	.balign 4
.globl	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER
	.type	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER,@object
RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER:
	.byte	23,25
	.ascii	"TRelocateThreadvarHandler"
	.byte	0,0
	.long	RTTI_$SYSTEM_$$_POINTER$indirect
	.byte	1
	.short	0
	.long	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.byte	5
	.ascii	"index"
.Le82:
	.size	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER, .Le82 - RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER
# End asmlist al_rtti
# Begin asmlist al_indirectglobals

.section .data.n_rtti_$system_$$_formal
	.balign 4
.globl	RTTI_$SYSTEM_$$_formal$indirect
	.type	RTTI_$SYSTEM_$$_formal$indirect,@object
RTTI_$SYSTEM_$$_formal$indirect:
	.long	RTTI_$SYSTEM_$$_formal
.Le83:
	.size	RTTI_$SYSTEM_$$_formal$indirect, .Le83 - RTTI_$SYSTEM_$$_formal$indirect

.section .data.n_rtti_$system_$$_typedformal
	.balign 4
.globl	RTTI_$SYSTEM_$$_typedformal$indirect
	.type	RTTI_$SYSTEM_$$_typedformal$indirect,@object
RTTI_$SYSTEM_$$_typedformal$indirect:
	.long	RTTI_$SYSTEM_$$_typedformal
.Le84:
	.size	RTTI_$SYSTEM_$$_typedformal$indirect, .Le84 - RTTI_$SYSTEM_$$_typedformal$indirect

.section .data.n_rtti_$system_$$_void
	.balign 4
.globl	RTTI_$SYSTEM_$$_void$indirect
	.type	RTTI_$SYSTEM_$$_void$indirect,@object
RTTI_$SYSTEM_$$_void$indirect:
	.long	RTTI_$SYSTEM_$$_void
.Le85:
	.size	RTTI_$SYSTEM_$$_void$indirect, .Le85 - RTTI_$SYSTEM_$$_void$indirect

.section .data.n_rtti_$system_$$_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_POINTER$indirect
	.type	RTTI_$SYSTEM_$$_POINTER$indirect,@object
RTTI_$SYSTEM_$$_POINTER$indirect:
	.long	RTTI_$SYSTEM_$$_POINTER
.Le86:
	.size	RTTI_$SYSTEM_$$_POINTER$indirect, .Le86 - RTTI_$SYSTEM_$$_POINTER$indirect

.section .data.n_rtti_$system_$$_byte
	.balign 4
.globl	RTTI_$SYSTEM_$$_BYTE$indirect
	.type	RTTI_$SYSTEM_$$_BYTE$indirect,@object
RTTI_$SYSTEM_$$_BYTE$indirect:
	.long	RTTI_$SYSTEM_$$_BYTE
.Le87:
	.size	RTTI_$SYSTEM_$$_BYTE$indirect, .Le87 - RTTI_$SYSTEM_$$_BYTE$indirect

.section .data.n_rtti_$system_$$_shortint
	.balign 4
.globl	RTTI_$SYSTEM_$$_SHORTINT$indirect
	.type	RTTI_$SYSTEM_$$_SHORTINT$indirect,@object
RTTI_$SYSTEM_$$_SHORTINT$indirect:
	.long	RTTI_$SYSTEM_$$_SHORTINT
.Le88:
	.size	RTTI_$SYSTEM_$$_SHORTINT$indirect, .Le88 - RTTI_$SYSTEM_$$_SHORTINT$indirect

.section .data.n_rtti_$system_$$_word
	.balign 4
.globl	RTTI_$SYSTEM_$$_WORD$indirect
	.type	RTTI_$SYSTEM_$$_WORD$indirect,@object
RTTI_$SYSTEM_$$_WORD$indirect:
	.long	RTTI_$SYSTEM_$$_WORD
.Le89:
	.size	RTTI_$SYSTEM_$$_WORD$indirect, .Le89 - RTTI_$SYSTEM_$$_WORD$indirect

.section .data.n_rtti_$system_$$_smallint
	.balign 4
.globl	RTTI_$SYSTEM_$$_SMALLINT$indirect
	.type	RTTI_$SYSTEM_$$_SMALLINT$indirect,@object
RTTI_$SYSTEM_$$_SMALLINT$indirect:
	.long	RTTI_$SYSTEM_$$_SMALLINT
.Le90:
	.size	RTTI_$SYSTEM_$$_SMALLINT$indirect, .Le90 - RTTI_$SYSTEM_$$_SMALLINT$indirect

.section .data.n_rtti_$system_$$_longword
	.balign 4
.globl	RTTI_$SYSTEM_$$_LONGWORD$indirect
	.type	RTTI_$SYSTEM_$$_LONGWORD$indirect,@object
RTTI_$SYSTEM_$$_LONGWORD$indirect:
	.long	RTTI_$SYSTEM_$$_LONGWORD
.Le91:
	.size	RTTI_$SYSTEM_$$_LONGWORD$indirect, .Le91 - RTTI_$SYSTEM_$$_LONGWORD$indirect

.section .data.n_rtti_$system_$$_longint
	.balign 4
.globl	RTTI_$SYSTEM_$$_LONGINT$indirect
	.type	RTTI_$SYSTEM_$$_LONGINT$indirect,@object
RTTI_$SYSTEM_$$_LONGINT$indirect:
	.long	RTTI_$SYSTEM_$$_LONGINT
.Le92:
	.size	RTTI_$SYSTEM_$$_LONGINT$indirect, .Le92 - RTTI_$SYSTEM_$$_LONGINT$indirect

.section .data.n_rtti_$system_$$_qword
	.balign 4
.globl	RTTI_$SYSTEM_$$_QWORD$indirect
	.type	RTTI_$SYSTEM_$$_QWORD$indirect,@object
RTTI_$SYSTEM_$$_QWORD$indirect:
	.long	RTTI_$SYSTEM_$$_QWORD
.Le93:
	.size	RTTI_$SYSTEM_$$_QWORD$indirect, .Le93 - RTTI_$SYSTEM_$$_QWORD$indirect

.section .data.n_rtti_$system_$$_int64
	.balign 4
.globl	RTTI_$SYSTEM_$$_INT64$indirect
	.type	RTTI_$SYSTEM_$$_INT64$indirect,@object
RTTI_$SYSTEM_$$_INT64$indirect:
	.long	RTTI_$SYSTEM_$$_INT64
.Le94:
	.size	RTTI_$SYSTEM_$$_INT64$indirect, .Le94 - RTTI_$SYSTEM_$$_INT64$indirect

.section .data.n_rtti_$system_$$_uint128
	.balign 4
.globl	RTTI_$SYSTEM_$$_uint128$indirect
	.type	RTTI_$SYSTEM_$$_uint128$indirect,@object
RTTI_$SYSTEM_$$_uint128$indirect:
	.long	RTTI_$SYSTEM_$$_uint128
.Le95:
	.size	RTTI_$SYSTEM_$$_uint128$indirect, .Le95 - RTTI_$SYSTEM_$$_uint128$indirect

.section .data.n_rtti_$system_$$_int128
	.balign 4
.globl	RTTI_$SYSTEM_$$_int128$indirect
	.type	RTTI_$SYSTEM_$$_int128$indirect,@object
RTTI_$SYSTEM_$$_int128$indirect:
	.long	RTTI_$SYSTEM_$$_int128
.Le96:
	.size	RTTI_$SYSTEM_$$_int128$indirect, .Le96 - RTTI_$SYSTEM_$$_int128$indirect

.section .data.n_rtti_$system_$$_boolean
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN$indirect:
	.long	RTTI_$SYSTEM_$$_BOOLEAN
.Le97:
	.size	RTTI_$SYSTEM_$$_BOOLEAN$indirect, .Le97 - RTTI_$SYSTEM_$$_BOOLEAN$indirect

.section .data.n_rtti_$system_$$_boolean8
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN8$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN8$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN8$indirect:
	.long	RTTI_$SYSTEM_$$_BOOLEAN8
.Le98:
	.size	RTTI_$SYSTEM_$$_BOOLEAN8$indirect, .Le98 - RTTI_$SYSTEM_$$_BOOLEAN8$indirect

.section .data.n_rtti_$system_$$_boolean16
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN16$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN16$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN16$indirect:
	.long	RTTI_$SYSTEM_$$_BOOLEAN16
.Le99:
	.size	RTTI_$SYSTEM_$$_BOOLEAN16$indirect, .Le99 - RTTI_$SYSTEM_$$_BOOLEAN16$indirect

.section .data.n_rtti_$system_$$_boolean32
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN32$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN32$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN32$indirect:
	.long	RTTI_$SYSTEM_$$_BOOLEAN32
.Le100:
	.size	RTTI_$SYSTEM_$$_BOOLEAN32$indirect, .Le100 - RTTI_$SYSTEM_$$_BOOLEAN32$indirect

.section .data.n_rtti_$system_$$_boolean64
	.balign 4
.globl	RTTI_$SYSTEM_$$_BOOLEAN64$indirect
	.type	RTTI_$SYSTEM_$$_BOOLEAN64$indirect,@object
RTTI_$SYSTEM_$$_BOOLEAN64$indirect:
	.long	RTTI_$SYSTEM_$$_BOOLEAN64
.Le101:
	.size	RTTI_$SYSTEM_$$_BOOLEAN64$indirect, .Le101 - RTTI_$SYSTEM_$$_BOOLEAN64$indirect

.section .data.n_rtti_$system_$$_bytebool
	.balign 4
.globl	RTTI_$SYSTEM_$$_BYTEBOOL$indirect
	.type	RTTI_$SYSTEM_$$_BYTEBOOL$indirect,@object
RTTI_$SYSTEM_$$_BYTEBOOL$indirect:
	.long	RTTI_$SYSTEM_$$_BYTEBOOL
.Le102:
	.size	RTTI_$SYSTEM_$$_BYTEBOOL$indirect, .Le102 - RTTI_$SYSTEM_$$_BYTEBOOL$indirect

.section .data.n_rtti_$system_$$_wordbool
	.balign 4
.globl	RTTI_$SYSTEM_$$_WORDBOOL$indirect
	.type	RTTI_$SYSTEM_$$_WORDBOOL$indirect,@object
RTTI_$SYSTEM_$$_WORDBOOL$indirect:
	.long	RTTI_$SYSTEM_$$_WORDBOOL
.Le103:
	.size	RTTI_$SYSTEM_$$_WORDBOOL$indirect, .Le103 - RTTI_$SYSTEM_$$_WORDBOOL$indirect

.section .data.n_rtti_$system_$$_longbool
	.balign 4
.globl	RTTI_$SYSTEM_$$_LONGBOOL$indirect
	.type	RTTI_$SYSTEM_$$_LONGBOOL$indirect,@object
RTTI_$SYSTEM_$$_LONGBOOL$indirect:
	.long	RTTI_$SYSTEM_$$_LONGBOOL
.Le104:
	.size	RTTI_$SYSTEM_$$_LONGBOOL$indirect, .Le104 - RTTI_$SYSTEM_$$_LONGBOOL$indirect

.section .data.n_rtti_$system_$$_qwordbool
	.balign 4
.globl	RTTI_$SYSTEM_$$_QWORDBOOL$indirect
	.type	RTTI_$SYSTEM_$$_QWORDBOOL$indirect,@object
RTTI_$SYSTEM_$$_QWORDBOOL$indirect:
	.long	RTTI_$SYSTEM_$$_QWORDBOOL
.Le105:
	.size	RTTI_$SYSTEM_$$_QWORDBOOL$indirect, .Le105 - RTTI_$SYSTEM_$$_QWORDBOOL$indirect

.section .data.n_rtti_$system_$$_char
	.balign 4
.globl	RTTI_$SYSTEM_$$_CHAR$indirect
	.type	RTTI_$SYSTEM_$$_CHAR$indirect,@object
RTTI_$SYSTEM_$$_CHAR$indirect:
	.long	RTTI_$SYSTEM_$$_CHAR
.Le106:
	.size	RTTI_$SYSTEM_$$_CHAR$indirect, .Le106 - RTTI_$SYSTEM_$$_CHAR$indirect

.section .data.n_rtti_$system_$$_widechar
	.balign 4
.globl	RTTI_$SYSTEM_$$_WIDECHAR$indirect
	.type	RTTI_$SYSTEM_$$_WIDECHAR$indirect,@object
RTTI_$SYSTEM_$$_WIDECHAR$indirect:
	.long	RTTI_$SYSTEM_$$_WIDECHAR
.Le107:
	.size	RTTI_$SYSTEM_$$_WIDECHAR$indirect, .Le107 - RTTI_$SYSTEM_$$_WIDECHAR$indirect

.section .data.n_rtti_$system_$$_shortstring
	.balign 4
.globl	RTTI_$SYSTEM_$$_SHORTSTRING$indirect
	.type	RTTI_$SYSTEM_$$_SHORTSTRING$indirect,@object
RTTI_$SYSTEM_$$_SHORTSTRING$indirect:
	.long	RTTI_$SYSTEM_$$_SHORTSTRING
.Le108:
	.size	RTTI_$SYSTEM_$$_SHORTSTRING$indirect, .Le108 - RTTI_$SYSTEM_$$_SHORTSTRING$indirect

.section .data.n_rtti_$system_$$_longstring
	.balign 4
.globl	RTTI_$SYSTEM_$$_longstring$indirect
	.type	RTTI_$SYSTEM_$$_longstring$indirect,@object
RTTI_$SYSTEM_$$_longstring$indirect:
	.long	RTTI_$SYSTEM_$$_longstring
.Le109:
	.size	RTTI_$SYSTEM_$$_longstring$indirect, .Le109 - RTTI_$SYSTEM_$$_longstring$indirect

.section .data.n_rtti_$system_$$_ansistring
	.balign 4
.globl	RTTI_$SYSTEM_$$_ANSISTRING$indirect
	.type	RTTI_$SYSTEM_$$_ANSISTRING$indirect,@object
RTTI_$SYSTEM_$$_ANSISTRING$indirect:
	.long	RTTI_$SYSTEM_$$_ANSISTRING
.Le110:
	.size	RTTI_$SYSTEM_$$_ANSISTRING$indirect, .Le110 - RTTI_$SYSTEM_$$_ANSISTRING$indirect

.section .data.n_rtti_$system_$$_widestring
	.balign 4
.globl	RTTI_$SYSTEM_$$_WIDESTRING$indirect
	.type	RTTI_$SYSTEM_$$_WIDESTRING$indirect,@object
RTTI_$SYSTEM_$$_WIDESTRING$indirect:
	.long	RTTI_$SYSTEM_$$_WIDESTRING
.Le111:
	.size	RTTI_$SYSTEM_$$_WIDESTRING$indirect, .Le111 - RTTI_$SYSTEM_$$_WIDESTRING$indirect

.section .data.n_rtti_$system_$$_unicodestring
	.balign 4
.globl	RTTI_$SYSTEM_$$_UNICODESTRING$indirect
	.type	RTTI_$SYSTEM_$$_UNICODESTRING$indirect,@object
RTTI_$SYSTEM_$$_UNICODESTRING$indirect:
	.long	RTTI_$SYSTEM_$$_UNICODESTRING
.Le112:
	.size	RTTI_$SYSTEM_$$_UNICODESTRING$indirect, .Le112 - RTTI_$SYSTEM_$$_UNICODESTRING$indirect

.section .data.n_rtti_$system_$$_openstring
	.balign 4
.globl	RTTI_$SYSTEM_$$_OPENSTRING$indirect
	.type	RTTI_$SYSTEM_$$_OPENSTRING$indirect,@object
RTTI_$SYSTEM_$$_OPENSTRING$indirect:
	.long	RTTI_$SYSTEM_$$_OPENSTRING
.Le113:
	.size	RTTI_$SYSTEM_$$_OPENSTRING$indirect, .Le113 - RTTI_$SYSTEM_$$_OPENSTRING$indirect

.section .data.n_rtti_$system_$$_single
	.balign 4
.globl	RTTI_$SYSTEM_$$_SINGLE$indirect
	.type	RTTI_$SYSTEM_$$_SINGLE$indirect,@object
RTTI_$SYSTEM_$$_SINGLE$indirect:
	.long	RTTI_$SYSTEM_$$_SINGLE
.Le114:
	.size	RTTI_$SYSTEM_$$_SINGLE$indirect, .Le114 - RTTI_$SYSTEM_$$_SINGLE$indirect

.section .data.n_rtti_$system_$$_double
	.balign 4
.globl	RTTI_$SYSTEM_$$_DOUBLE$indirect
	.type	RTTI_$SYSTEM_$$_DOUBLE$indirect,@object
RTTI_$SYSTEM_$$_DOUBLE$indirect:
	.long	RTTI_$SYSTEM_$$_DOUBLE
.Le115:
	.size	RTTI_$SYSTEM_$$_DOUBLE$indirect, .Le115 - RTTI_$SYSTEM_$$_DOUBLE$indirect

.section .data.n_rtti_$system_$$_extended
	.balign 4
.globl	RTTI_$SYSTEM_$$_EXTENDED$indirect
	.type	RTTI_$SYSTEM_$$_EXTENDED$indirect,@object
RTTI_$SYSTEM_$$_EXTENDED$indirect:
	.long	RTTI_$SYSTEM_$$_EXTENDED
.Le116:
	.size	RTTI_$SYSTEM_$$_EXTENDED$indirect, .Le116 - RTTI_$SYSTEM_$$_EXTENDED$indirect

.section .data.n_rtti_$system_$$_cextended
	.balign 4
.globl	RTTI_$SYSTEM_$$_CEXTENDED$indirect
	.type	RTTI_$SYSTEM_$$_CEXTENDED$indirect,@object
RTTI_$SYSTEM_$$_CEXTENDED$indirect:
	.long	RTTI_$SYSTEM_$$_CEXTENDED
.Le117:
	.size	RTTI_$SYSTEM_$$_CEXTENDED$indirect, .Le117 - RTTI_$SYSTEM_$$_CEXTENDED$indirect

.section .data.n_rtti_$system_$$_currency
	.balign 4
.globl	RTTI_$SYSTEM_$$_CURRENCY$indirect
	.type	RTTI_$SYSTEM_$$_CURRENCY$indirect,@object
RTTI_$SYSTEM_$$_CURRENCY$indirect:
	.long	RTTI_$SYSTEM_$$_CURRENCY
.Le118:
	.size	RTTI_$SYSTEM_$$_CURRENCY$indirect, .Le118 - RTTI_$SYSTEM_$$_CURRENCY$indirect

.section .data.n_rtti_$system_$$_char_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_char_pointer$indirect
	.type	RTTI_$SYSTEM_$$_char_pointer$indirect,@object
RTTI_$SYSTEM_$$_char_pointer$indirect:
	.long	RTTI_$SYSTEM_$$_char_pointer
.Le119:
	.size	RTTI_$SYSTEM_$$_char_pointer$indirect, .Le119 - RTTI_$SYSTEM_$$_char_pointer$indirect

.section .data.n_rtti_$system_$$_widechar_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_widechar_pointer$indirect
	.type	RTTI_$SYSTEM_$$_widechar_pointer$indirect,@object
RTTI_$SYSTEM_$$_widechar_pointer$indirect:
	.long	RTTI_$SYSTEM_$$_widechar_pointer
.Le120:
	.size	RTTI_$SYSTEM_$$_widechar_pointer$indirect, .Le120 - RTTI_$SYSTEM_$$_widechar_pointer$indirect

.section .data.n_rtti_$system_$$_parentfp_void_pointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect
	.type	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect,@object
RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect:
	.long	RTTI_$SYSTEM_$$_parentfp_void_pointer
.Le121:
	.size	RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect, .Le121 - RTTI_$SYSTEM_$$_parentfp_void_pointer$indirect

.section .data.n_rtti_$system_$$_nearpointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARPOINTER$indirect
	.type	RTTI_$SYSTEM_$$_NEARPOINTER$indirect,@object
RTTI_$SYSTEM_$$_NEARPOINTER$indirect:
	.long	RTTI_$SYSTEM_$$_NEARPOINTER
.Le122:
	.size	RTTI_$SYSTEM_$$_NEARPOINTER$indirect, .Le122 - RTTI_$SYSTEM_$$_NEARPOINTER$indirect

.section .data.n_rtti_$system_$$_nearcspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARCSPOINTER$indirect
	.type	RTTI_$SYSTEM_$$_NEARCSPOINTER$indirect,@object
RTTI_$SYSTEM_$$_NEARCSPOINTER$indirect:
	.long	RTTI_$SYSTEM_$$_NEARCSPOINTER
.Le123:
	.size	RTTI_$SYSTEM_$$_NEARCSPOINTER$indirect, .Le123 - RTTI_$SYSTEM_$$_NEARCSPOINTER$indirect

.section .data.n_rtti_$system_$$_neardspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARDSPOINTER$indirect
	.type	RTTI_$SYSTEM_$$_NEARDSPOINTER$indirect,@object
RTTI_$SYSTEM_$$_NEARDSPOINTER$indirect:
	.long	RTTI_$SYSTEM_$$_NEARDSPOINTER
.Le124:
	.size	RTTI_$SYSTEM_$$_NEARDSPOINTER$indirect, .Le124 - RTTI_$SYSTEM_$$_NEARDSPOINTER$indirect

.section .data.n_rtti_$system_$$_nearsspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARSSPOINTER$indirect
	.type	RTTI_$SYSTEM_$$_NEARSSPOINTER$indirect,@object
RTTI_$SYSTEM_$$_NEARSSPOINTER$indirect:
	.long	RTTI_$SYSTEM_$$_NEARSSPOINTER
.Le125:
	.size	RTTI_$SYSTEM_$$_NEARSSPOINTER$indirect, .Le125 - RTTI_$SYSTEM_$$_NEARSSPOINTER$indirect

.section .data.n_rtti_$system_$$_nearespointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARESPOINTER$indirect
	.type	RTTI_$SYSTEM_$$_NEARESPOINTER$indirect,@object
RTTI_$SYSTEM_$$_NEARESPOINTER$indirect:
	.long	RTTI_$SYSTEM_$$_NEARESPOINTER
.Le126:
	.size	RTTI_$SYSTEM_$$_NEARESPOINTER$indirect, .Le126 - RTTI_$SYSTEM_$$_NEARESPOINTER$indirect

.section .data.n_rtti_$system_$$_nearfspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARFSPOINTER$indirect
	.type	RTTI_$SYSTEM_$$_NEARFSPOINTER$indirect,@object
RTTI_$SYSTEM_$$_NEARFSPOINTER$indirect:
	.long	RTTI_$SYSTEM_$$_NEARFSPOINTER
.Le127:
	.size	RTTI_$SYSTEM_$$_NEARFSPOINTER$indirect, .Le127 - RTTI_$SYSTEM_$$_NEARFSPOINTER$indirect

.section .data.n_rtti_$system_$$_neargspointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_NEARGSPOINTER$indirect
	.type	RTTI_$SYSTEM_$$_NEARGSPOINTER$indirect,@object
RTTI_$SYSTEM_$$_NEARGSPOINTER$indirect:
	.long	RTTI_$SYSTEM_$$_NEARGSPOINTER
.Le128:
	.size	RTTI_$SYSTEM_$$_NEARGSPOINTER$indirect, .Le128 - RTTI_$SYSTEM_$$_NEARGSPOINTER$indirect

.section .data.n_rtti_$system_$$_openchararray
	.balign 4
.globl	RTTI_$SYSTEM_$$_openchararray$indirect
	.type	RTTI_$SYSTEM_$$_openchararray$indirect,@object
RTTI_$SYSTEM_$$_openchararray$indirect:
	.long	RTTI_$SYSTEM_$$_openchararray
.Le129:
	.size	RTTI_$SYSTEM_$$_openchararray$indirect, .Le129 - RTTI_$SYSTEM_$$_openchararray$indirect

.section .data.n_rtti_$system_$$_file
	.balign 4
.globl	RTTI_$SYSTEM_$$_file$indirect
	.type	RTTI_$SYSTEM_$$_file$indirect,@object
RTTI_$SYSTEM_$$_file$indirect:
	.long	RTTI_$SYSTEM_$$_file
.Le130:
	.size	RTTI_$SYSTEM_$$_file$indirect, .Le130 - RTTI_$SYSTEM_$$_file$indirect

.section .data.n_rtti_$system_$$_variant
	.balign 4
.globl	RTTI_$SYSTEM_$$_VARIANT$indirect
	.type	RTTI_$SYSTEM_$$_VARIANT$indirect,@object
RTTI_$SYSTEM_$$_VARIANT$indirect:
	.long	RTTI_$SYSTEM_$$_VARIANT
.Le131:
	.size	RTTI_$SYSTEM_$$_VARIANT$indirect, .Le131 - RTTI_$SYSTEM_$$_VARIANT$indirect

.section .data.n_rtti_$system_$$_olevariant
	.balign 4
.globl	RTTI_$SYSTEM_$$_OLEVARIANT$indirect
	.type	RTTI_$SYSTEM_$$_OLEVARIANT$indirect,@object
RTTI_$SYSTEM_$$_OLEVARIANT$indirect:
	.long	RTTI_$SYSTEM_$$_OLEVARIANT
.Le132:
	.size	RTTI_$SYSTEM_$$_OLEVARIANT$indirect, .Le132 - RTTI_$SYSTEM_$$_OLEVARIANT$indirect

.section .data.n_rtti_$system_$$_comp
	.balign 4
.globl	RTTI_$SYSTEM_$$_COMP$indirect
	.type	RTTI_$SYSTEM_$$_COMP$indirect,@object
RTTI_$SYSTEM_$$_COMP$indirect:
	.long	RTTI_$SYSTEM_$$_COMP
.Le133:
	.size	RTTI_$SYSTEM_$$_COMP$indirect, .Le133 - RTTI_$SYSTEM_$$_COMP$indirect

.section .data.n_rtti_$system_$$_text
	.balign 4
.globl	RTTI_$SYSTEM_$$_TEXT$indirect
	.type	RTTI_$SYSTEM_$$_TEXT$indirect,@object
RTTI_$SYSTEM_$$_TEXT$indirect:
	.long	RTTI_$SYSTEM_$$_TEXT
.Le134:
	.size	RTTI_$SYSTEM_$$_TEXT$indirect, .Le134 - RTTI_$SYSTEM_$$_TEXT$indirect

.section .data.n_rtti_$system_$$_typedfile
	.balign 4
.globl	RTTI_$SYSTEM_$$_TYPEDFILE$indirect
	.type	RTTI_$SYSTEM_$$_TYPEDFILE$indirect,@object
RTTI_$SYSTEM_$$_TYPEDFILE$indirect:
	.long	RTTI_$SYSTEM_$$_TYPEDFILE
.Le135:
	.size	RTTI_$SYSTEM_$$_TYPEDFILE$indirect, .Le135 - RTTI_$SYSTEM_$$_TYPEDFILE$indirect

.section .data.n_init_$system_$$___vtbl_ptr_type
	.balign 4
.globl	INIT_$SYSTEM_$$___vtbl_ptr_type$indirect
	.type	INIT_$SYSTEM_$$___vtbl_ptr_type$indirect,@object
INIT_$SYSTEM_$$___vtbl_ptr_type$indirect:
	.long	INIT_$SYSTEM_$$___vtbl_ptr_type
.Le136:
	.size	INIT_$SYSTEM_$$___vtbl_ptr_type$indirect, .Le136 - INIT_$SYSTEM_$$___vtbl_ptr_type$indirect

.section .data.n_rtti_$system_$$_pvmt
	.balign 4
.globl	RTTI_$SYSTEM_$$_pvmt$indirect
	.type	RTTI_$SYSTEM_$$_pvmt$indirect,@object
RTTI_$SYSTEM_$$_pvmt$indirect:
	.long	RTTI_$SYSTEM_$$_pvmt
.Le137:
	.size	RTTI_$SYSTEM_$$_pvmt$indirect, .Le137 - RTTI_$SYSTEM_$$_pvmt$indirect

.section .data.n_rtti_$system_$$_def00000038
	.balign 4
.globl	RTTI_$SYSTEM_$$_def00000038$indirect
	.type	RTTI_$SYSTEM_$$_def00000038$indirect,@object
RTTI_$SYSTEM_$$_def00000038$indirect:
	.long	RTTI_$SYSTEM_$$_def00000038
.Le138:
	.size	RTTI_$SYSTEM_$$_def00000038$indirect, .Le138 - RTTI_$SYSTEM_$$_def00000038$indirect

.section .data.n_rtti_$system_$$_def00000039
	.balign 4
.globl	RTTI_$SYSTEM_$$_def00000039$indirect
	.type	RTTI_$SYSTEM_$$_def00000039$indirect,@object
RTTI_$SYSTEM_$$_def00000039$indirect:
	.long	RTTI_$SYSTEM_$$_def00000039
.Le139:
	.size	RTTI_$SYSTEM_$$_def00000039$indirect, .Le139 - RTTI_$SYSTEM_$$_def00000039$indirect

.section .data.n_rtti_$system_$$___vtbl_ptr_type
	.balign 4
.globl	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect
	.type	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect,@object
RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect:
	.long	RTTI_$SYSTEM_$$___vtbl_ptr_type
.Le140:
	.size	RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect, .Le140 - RTTI_$SYSTEM_$$___vtbl_ptr_type$indirect

.section .data.n_rtti_$system_$$_vtblarray
	.balign 4
.globl	RTTI_$SYSTEM_$$_vtblarray$indirect
	.type	RTTI_$SYSTEM_$$_vtblarray$indirect,@object
RTTI_$SYSTEM_$$_vtblarray$indirect:
	.long	RTTI_$SYSTEM_$$_vtblarray
.Le141:
	.size	RTTI_$SYSTEM_$$_vtblarray$indirect, .Le141 - RTTI_$SYSTEM_$$_vtblarray$indirect

.section .data.n_init_$system_$$_methodpointer
	.balign 4
.globl	INIT_$SYSTEM_$$_methodpointer$indirect
	.type	INIT_$SYSTEM_$$_methodpointer$indirect,@object
INIT_$SYSTEM_$$_methodpointer$indirect:
	.long	INIT_$SYSTEM_$$_methodpointer
.Le142:
	.size	INIT_$SYSTEM_$$_methodpointer$indirect, .Le142 - INIT_$SYSTEM_$$_methodpointer$indirect

.section .data.n_rtti_$system_$$_methodpointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_methodpointer$indirect
	.type	RTTI_$SYSTEM_$$_methodpointer$indirect,@object
RTTI_$SYSTEM_$$_methodpointer$indirect:
	.long	RTTI_$SYSTEM_$$_methodpointer
.Le143:
	.size	RTTI_$SYSTEM_$$_methodpointer$indirect, .Le143 - RTTI_$SYSTEM_$$_methodpointer$indirect

.section .data.n_init_$system_$$_nestedprocpointer
	.balign 4
.globl	INIT_$SYSTEM_$$_nestedprocpointer$indirect
	.type	INIT_$SYSTEM_$$_nestedprocpointer$indirect,@object
INIT_$SYSTEM_$$_nestedprocpointer$indirect:
	.long	INIT_$SYSTEM_$$_nestedprocpointer
.Le144:
	.size	INIT_$SYSTEM_$$_nestedprocpointer$indirect, .Le144 - INIT_$SYSTEM_$$_nestedprocpointer$indirect

.section .data.n_rtti_$system_$$_nestedprocpointer
	.balign 4
.globl	RTTI_$SYSTEM_$$_nestedprocpointer$indirect
	.type	RTTI_$SYSTEM_$$_nestedprocpointer$indirect,@object
RTTI_$SYSTEM_$$_nestedprocpointer$indirect:
	.long	RTTI_$SYSTEM_$$_nestedprocpointer
.Le145:
	.size	RTTI_$SYSTEM_$$_nestedprocpointer$indirect, .Le145 - RTTI_$SYSTEM_$$_nestedprocpointer$indirect

.section .data.n_rtti_$system_$$_ttypekind
	.balign 4
.globl	RTTI_$SYSTEM_$$_TTYPEKIND$indirect
	.type	RTTI_$SYSTEM_$$_TTYPEKIND$indirect,@object
RTTI_$SYSTEM_$$_TTYPEKIND$indirect:
	.long	RTTI_$SYSTEM_$$_TTYPEKIND
.Le146:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND$indirect, .Le146 - RTTI_$SYSTEM_$$_TTYPEKIND$indirect

.section .data.n_rtti_$system_$$_ttypekind_s2o
	.balign 4
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect,@object
RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect:
	.long	RTTI_$SYSTEM_$$_TTYPEKIND_s2o
.Le147:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect, .Le147 - RTTI_$SYSTEM_$$_TTYPEKIND_s2o$indirect

.section .data.n_rtti_$system_$$_ttypekind_o2s
	.balign 4
.globl	RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect
	.type	RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect,@object
RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect:
	.long	RTTI_$SYSTEM_$$_TTYPEKIND_o2s
.Le148:
	.size	RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect, .Le148 - RTTI_$SYSTEM_$$_TTYPEKIND_o2s$indirect

.section .data.n_init_$system_$$_tguid
	.balign 4
.globl	INIT_$SYSTEM_$$_TGUID$indirect
	.type	INIT_$SYSTEM_$$_TGUID$indirect,@object
INIT_$SYSTEM_$$_TGUID$indirect:
	.long	INIT_$SYSTEM_$$_TGUID
.Le149:
	.size	INIT_$SYSTEM_$$_TGUID$indirect, .Le149 - INIT_$SYSTEM_$$_TGUID$indirect

.section .data.n_rtti_$system_$$_def0000003f
	.balign 4
.globl	RTTI_$SYSTEM_$$_def0000003F$indirect
	.type	RTTI_$SYSTEM_$$_def0000003F$indirect,@object
RTTI_$SYSTEM_$$_def0000003F$indirect:
	.long	RTTI_$SYSTEM_$$_def0000003F
.Le150:
	.size	RTTI_$SYSTEM_$$_def0000003F$indirect, .Le150 - RTTI_$SYSTEM_$$_def0000003F$indirect

.section .data.n_rtti_$system_$$_tguid
	.balign 4
.globl	RTTI_$SYSTEM_$$_TGUID$indirect
	.type	RTTI_$SYSTEM_$$_TGUID$indirect,@object
RTTI_$SYSTEM_$$_TGUID$indirect:
	.long	RTTI_$SYSTEM_$$_TGUID
.Le151:
	.size	RTTI_$SYSTEM_$$_TGUID$indirect, .Le151 - RTTI_$SYSTEM_$$_TGUID$indirect

.section .data.n_init_$system_$$_jmp_buf
	.balign 4
.globl	INIT_$SYSTEM_$$_JMP_BUF$indirect
	.type	INIT_$SYSTEM_$$_JMP_BUF$indirect,@object
INIT_$SYSTEM_$$_JMP_BUF$indirect:
	.long	INIT_$SYSTEM_$$_JMP_BUF
.Le152:
	.size	INIT_$SYSTEM_$$_JMP_BUF$indirect, .Le152 - INIT_$SYSTEM_$$_JMP_BUF$indirect

.section .data.n_rtti_$system_$$_jmp_buf
	.balign 4
.globl	RTTI_$SYSTEM_$$_JMP_BUF$indirect
	.type	RTTI_$SYSTEM_$$_JMP_BUF$indirect,@object
RTTI_$SYSTEM_$$_JMP_BUF$indirect:
	.long	RTTI_$SYSTEM_$$_JMP_BUF
.Le153:
	.size	RTTI_$SYSTEM_$$_JMP_BUF$indirect, .Le153 - RTTI_$SYSTEM_$$_JMP_BUF$indirect

.section .data.n_init_$system_$$_texceptaddr
	.balign 4
.globl	INIT_$SYSTEM_$$_TEXCEPTADDR$indirect
	.type	INIT_$SYSTEM_$$_TEXCEPTADDR$indirect,@object
INIT_$SYSTEM_$$_TEXCEPTADDR$indirect:
	.long	INIT_$SYSTEM_$$_TEXCEPTADDR
.Le154:
	.size	INIT_$SYSTEM_$$_TEXCEPTADDR$indirect, .Le154 - INIT_$SYSTEM_$$_TEXCEPTADDR$indirect

.section .data.n_rtti_$system_$$_texceptaddr
	.balign 4
.globl	RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect
	.type	RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect,@object
RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect:
	.long	RTTI_$SYSTEM_$$_TEXCEPTADDR
.Le155:
	.size	RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect, .Le155 - RTTI_$SYSTEM_$$_TEXCEPTADDR$indirect

.section .data.n_rtti_$system_$$_pchar
	.balign 4
.globl	RTTI_$SYSTEM_$$_PCHAR$indirect
	.type	RTTI_$SYSTEM_$$_PCHAR$indirect,@object
RTTI_$SYSTEM_$$_PCHAR$indirect:
	.long	RTTI_$SYSTEM_$$_PCHAR
.Le156:
	.size	RTTI_$SYSTEM_$$_PCHAR$indirect, .Le156 - RTTI_$SYSTEM_$$_PCHAR$indirect

.section .data.n_rtti_$system_$$_pwidechar
	.balign 4
.globl	RTTI_$SYSTEM_$$_PWIDECHAR$indirect
	.type	RTTI_$SYSTEM_$$_PWIDECHAR$indirect,@object
RTTI_$SYSTEM_$$_PWIDECHAR$indirect:
	.long	RTTI_$SYSTEM_$$_PWIDECHAR
.Le157:
	.size	RTTI_$SYSTEM_$$_PWIDECHAR$indirect, .Le157 - RTTI_$SYSTEM_$$_PWIDECHAR$indirect

.section .data.n_init_$system_$$_tvarrec
	.balign 4
.globl	INIT_$SYSTEM_$$_TVARREC$indirect
	.type	INIT_$SYSTEM_$$_TVARREC$indirect,@object
INIT_$SYSTEM_$$_TVARREC$indirect:
	.long	INIT_$SYSTEM_$$_TVARREC
.Le158:
	.size	INIT_$SYSTEM_$$_TVARREC$indirect, .Le158 - INIT_$SYSTEM_$$_TVARREC$indirect

.section .data.n_rtti_$system_$$_tvarrec
	.balign 4
.globl	RTTI_$SYSTEM_$$_TVARREC$indirect
	.type	RTTI_$SYSTEM_$$_TVARREC$indirect,@object
RTTI_$SYSTEM_$$_TVARREC$indirect:
	.long	RTTI_$SYSTEM_$$_TVARREC
.Le159:
	.size	RTTI_$SYSTEM_$$_TVARREC$indirect, .Le159 - RTTI_$SYSTEM_$$_TVARREC$indirect

.section .data.n_init_$system_$$_tresourcestringrecord
	.balign 4
.globl	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect
	.type	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect,@object
INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect:
	.long	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD
.Le160:
	.size	INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect, .Le160 - INIT_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect

.section .data.n_rtti_$system_$$_tresourcestringrecord
	.balign 4
.globl	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect
	.type	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect,@object
RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect:
	.long	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD
.Le161:
	.size	RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect, .Le161 - RTTI_$SYSTEM_$$_TRESOURCESTRINGRECORD$indirect

.section .data.n_rtti_$system_$$_trelocatethreadvarhandler
	.balign 4
.globl	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect
	.type	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect,@object
RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect:
	.long	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER
.Le162:
	.size	RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect, .Le162 - RTTI_$SYSTEM_$$_TRELOCATETHREADVARHANDLER$indirect
# End asmlist al_indirectglobals
.section .note.GNU-stack,"",%progbits

