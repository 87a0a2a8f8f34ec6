# The reference text of powerpc64_forms.pas in the assembler's own syntax.
	.text
forms:
	nop
	nop
	.localentry forms,.-forms
	add r3,r4,r5
	add. r3,r4,r5
	subf r3,r4,r5
	addi r3,r3,-32768
	addis r4,r3,0x7fff
	andi. r5,r6,255
	ori r0,r0,0
	mullw r7,r8,r9
	divd r10,r11,r12
	rldicl r3,r4,8,56
	rlwinm r3,r4,2,0,29
	sradi r5,r5,63
	extsw r6,r7
	cmpd cr7,r3,r4
	cmpwi r3,-1
	cmpldi cr1,r4,65535
	ld r3,0(r1)
	ld r4,-8(r1)
	std r31,32760(r1)
	stdu r1,-112(r1)
	lwz r3,4(r9)
	lwa r3,8(r9)
	lbz r3,1(r9)
	stw r3,12(r9)
	ldx r3,r4,r5
	stwx r3,r4,r5
	lfd f1,16(r1)
	fadd f1,f2,f3
	fmr f4,f5
	lis r9,g@ha
	ld r3,g@l(r9)
	ld r5,g+8@l(r9)
	ld r4,g(r2)
	lis r10,g@highest
	ori r10,r10,g@higher
	mflr r0
	mtctr r12
	mtlr r0
	b .Lnext
.Lnext:
	bne+ cr1,.Lnext
	beq- .Lnext
	bdnz .Lnext
	bdz- .Lnext
	bdnzt 4*cr1+eq,.Lnext
	bt 4*cr7+so,.Lnext
	bf 4*cr0+lt,.Lnext
	bc 12,2,.Lnext
	bc 4,30,.Lnext
	bl callee
	nop
	beqlr
	bgelr- cr3
	bdnzlr
	bnectr cr2
	bclr 20,0
	bcctr 12,6
	bctrl
	sync
	isync
	tw 31,r0,r0
