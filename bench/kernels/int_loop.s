	.file "int_loop.pas"
# Begin asmlist al_procedures

.section .text.n_main
	.balign 16,0x90
.globl	main
	.type	main,@function
main:
.globl	PASCALMAIN
	.type	PASCALMAIN,@function
PASCALMAIN:
	pushl	%ebp
	movl	%esp,%ebp
	leal	-40(%esp),%esp
	movl	%ebx,-24(%ebp)
	movl	%esi,-20(%ebp)
	movl	%edi,-16(%ebp)
	call	kzr_initializeunits
	xorl	%eax,%eax
	movl	$12345,-12(%ebp)
	xorl	%esi,%esi
	movl	$0,-8(%ebp)
	movl	$0,-4(%ebp)
	xorl	%ebx,%ebx
	xorl	%ecx,%ecx
	.balign 4,0x90
.Lj3:
	movl	%ebx,%edx
	movl	%ecx,%eax
	addl	$1,%edx
	adcl	$0,%eax
	movl	%edx,%ebx
	movl	%eax,%ecx
	imull	$1103515245,%esi,%edi
	movl	$1103515245,%eax
	mull	-12(%ebp)
	addl	%edi,%edx
	addl	$12345,%eax
	adcl	$0,%edx
	andl	$2147483647,%eax
	xorl	%edx,%edx
	movl	%eax,-12(%ebp)
	movl	%edx,%esi
	movl	-12(%ebp),%eax
	movl	%esi,%edx
	shrdl	$3,%edx,%eax
	shrl	$3,%edx
	xorl	-8(%ebp),%eax
	xorl	-4(%ebp),%edx
	addl	%ebx,%eax
	adcl	%ecx,%edx
	movl	%eax,-8(%ebp)
	movl	%edx,-4(%ebp)
	testl	%ecx,%ecx
	jg	.Lj5
	jl	.Lj3
	cmpl	$50000000,%ebx
	jnae	.Lj3
	jmp	.Lj5
	jmp	.Lj3
.Lj5:
	call	kzr_get_output
	movl	%eax,%ebx
	movl	-8(%ebp),%edx
	movl	-4(%ebp),%eax
	movl	%eax,4(%esp)
	movl	%edx,(%esp)
	movl	%ebx,%ecx
	xorl	%eax,%eax
	movl	%ecx,%edx
	call	kzr_write_text_int64
	leal	-8(%esp),%esp
	movl	%ebx,%eax
	call	kzr_writeln_end
	call	kzr_iocheck
	call	kzr_do_exit
	movl	-24(%ebp),%ebx
	movl	-20(%ebp),%esi
	movl	-16(%ebp),%edi
	movl	%ebp,%esp
	popl	%ebp
	ret
.Le0:
	.size	main, .Le0 - main

.section .text
# End asmlist al_procedures
# Begin asmlist al_globals

.section .bss
	.balign 8
	.type U_$P$INT_LOOP_$$_I,@object
	.size U_$P$INT_LOOP_$$_I,8
U_$P$INT_LOOP_$$_I:
	.zero 8

.section .bss
	.balign 8
	.type U_$P$INT_LOOP_$$_X,@object
	.size U_$P$INT_LOOP_$$_X,8
U_$P$INT_LOOP_$$_X:
	.zero 8

.section .bss
	.balign 8
	.type U_$P$INT_LOOP_$$_SUM,@object
	.size U_$P$INT_LOOP_$$_SUM,8
U_$P$INT_LOOP_$$_SUM:
	.zero 8

.section .data.n_INITFINAL
	.balign 4
.globl	INITFINAL
	.type	INITFINAL,@object
INITFINAL:
	.long	0,0
.Le1:
	.size	INITFINAL, .Le1 - INITFINAL

.section .data.n_KZR_THREADVARTABLES
	.balign 4
.globl	KZR_THREADVARTABLES
	.type	KZR_THREADVARTABLES,@object
KZR_THREADVARTABLES:
	.long	0
.Le2:
	.size	KZR_THREADVARTABLES, .Le2 - KZR_THREADVARTABLES

.section .data.n_KZR_RESOURCESTRINGTABLES
	.balign 4
.globl	KZR_RESOURCESTRINGTABLES
	.type	KZR_RESOURCESTRINGTABLES,@object
KZR_RESOURCESTRINGTABLES:
	.long	0
.Le3:
	.size	KZR_RESOURCESTRINGTABLES, .Le3 - KZR_RESOURCESTRINGTABLES

.section .data.n_KZR_WIDEINITTABLES
	.balign 4
.globl	KZR_WIDEINITTABLES
	.type	KZR_WIDEINITTABLES,@object
KZR_WIDEINITTABLES:
	.long	0
.Le4:
	.size	KZR_WIDEINITTABLES, .Le4 - KZR_WIDEINITTABLES

.section .data.n_KZR_RESSTRINITTABLES
	.balign 4
.globl	KZR_RESSTRINITTABLES
	.type	KZR_RESSTRINITTABLES,@object
KZR_RESSTRINITTABLES:
	.long	0
.Le5:
	.size	KZR_RESSTRINITTABLES, .Le5 - KZR_RESSTRINITTABLES

.section .kzr.n_version
	.balign 16
	.type	__kzr_ident,@object
__kzr_ident:
	.ascii	"KZR 1.0.0 [2025/06/01] for i386 - Linux"
.Le6:
	.size	__kzr_ident, .Le6 - __kzr_ident

.section .data.n___stklen
	.balign 4
.globl	__stklen
	.type	__stklen,@object
__stklen:
	.long	8388608
.Le7:
	.size	__stklen, .Le7 - __stklen

.section .data.n___heapsize
	.balign 4
.globl	__heapsize
	.type	__heapsize,@object
__heapsize:
	.long	0
.Le8:
	.size	__heapsize, .Le8 - __heapsize

.section .data.n___kzr_valgrind
	.balign 4
.globl	__kzr_valgrind
	.type	__kzr_valgrind,@object
__kzr_valgrind:
	.byte	0
.Le9:
	.size	__kzr_valgrind, .Le9 - __kzr_valgrind

.section .data.n_KZR_RESLOCATION
	.balign 4
.globl	KZR_RESLOCATION
	.type	KZR_RESLOCATION,@object
KZR_RESLOCATION:
	.long	0
.Le10:
	.size	KZR_RESLOCATION, .Le10 - KZR_RESLOCATION
# End asmlist al_globals
.section .note.GNU-stack,"",%progbits

