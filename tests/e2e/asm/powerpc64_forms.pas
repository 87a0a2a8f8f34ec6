// Instructions read from an asm block of qxcppc64 assemble to the same
// code as the assembler gives for the same text: record forms, immediates
// at their limits, displacements, update and indexed forms, the pieces of a
// global's address and its table-of-contents form, branches with their
// hints, condition fields and bits, the counting forms, the explicit BO and
// BI form (also to the link and count registers), and a trap; the local
// entry point two instructions in.  The branch
// lines are written as the condition and field they were read with.
// REQUIRES: rtl, cpu-powerpc64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t -a %s
// RUN: FileCheck %s < powerpc64_forms.s
// RUN: %{tool_prefix}readelf -sW powerpc64_forms.o | FileCheck --check-prefix=ENTRY %s
// RUN: %{tool_prefix}objdump -d --no-show-raw-insn powerpc64_forms.o | sed -n '/<POWERPC64_FORMS_\$\$_FORMS>:/,/trap/p' | sed -n 's/^ *[0-9a-f]*:\s*//p' | sed 's/\s*#.*//; s/[0-9a-f]* <[^>]*>$//' > block.txt
// RUN: %{tool_prefix}as -a64 -mregnames -o forms.o %{inputs}/powerpc64_forms.s
// RUN: %{tool_prefix}objdump -d --no-show-raw-insn forms.o | sed -n '/<forms>:/,/trap/p' | sed -n 's/^ *[0-9a-f]*:\s*//p' | sed 's/\s*#.*//; s/[0-9a-f]* <[^>]*>$//' > reference.txt
// RUN: test $(wc -l < reference.txt) -eq 62 && diff reference.txt block.txt
// CHECK:      {{^}}	.localentry POWERPC64_FORMS_$$_FORMS, .-POWERPC64_FORMS_$$_FORMS
// CHECK:      {{^}}.[[NEXT:Lj[0-9]+]]:
// CHECK-NEXT: {{^}}	bne+	cr1,.[[NEXT]]
// CHECK-NEXT: {{^}}	beq-	cr0,.[[NEXT]]
// CHECK-NEXT: {{^}}	bdnz	.[[NEXT]]
// CHECK-NEXT: {{^}}	bdz-	.[[NEXT]]
// CHECK-NEXT: {{^}}	bdnzt	6,.[[NEXT]]
// CHECK-NEXT: {{^}}	bt	31,.[[NEXT]]
// CHECK-NEXT: {{^}}	bf	0,.[[NEXT]]
// CHECK-NEXT: {{^}}	bc	12,2,.[[NEXT]]
// CHECK-NEXT: {{^}}	bc	4,30,.[[NEXT]]
// CHECK-NEXT: {{^}}	bl	POWERPC64_FORMS_$$_CALLEE
// CHECK-NEXT: {{^}}	nop
// CHECK-NEXT: {{^}}	beqlr	cr0
// CHECK-NEXT: {{^}}	bgelr-	cr3
// CHECK-NEXT: {{^}}	bdnzlr
// CHECK-NEXT: {{^}}	bnectr	cr2
// CHECK-NEXT: {{^}}	bclr	20,0
// CHECK-NEXT: {{^}}	bcctr	12,6
// ENTRY: [<localentry>: 8] {{.*}} POWERPC64_FORMS_$$_FORMS{{$}}
unit powerpc64_forms;

interface

procedure forms;

implementation

var
  g: Int64;

procedure callee;
begin
end;

procedure forms; assembler; nostackframe;
asm
  nop
  nop
  .localentry forms, .-forms
  add r3, r4, r5
  add. r3, r4, r5
  subf r3, r4, r5
  addi r3, r3, -32768
  addis r4, r3, 0x7fff
  andi. r5, r6, 255
  ori r0, r0, 0
  mullw r7, r8, r9
  divd r10, r11, r12
  rldicl r3, r4, 8, 56
  rlwinm r3, r4, 2, 0, 29
  sradi r5, r5, 63
  extsw r6, r7
  cmpd cr7, r3, r4
  cmpwi r3, -1
  cmpldi cr1, r4, 65535
  ld r3, 0(r1)
  ld r4, -8(r1)
  std r31, 32760(r1)
  stdu r1, -112(r1)
  lwz r3, 4(r9)
  lwa r3, 8(r9)
  lbz r3, 1(r9)
  stw r3, 12(r9)
  ldx r3, r4, r5
  stwx r3, r4, r5
  lfd f1, 16(r1)
  fadd f1, f2, f3
  fmr f4, f5
  lis r9, g@ha
  ld r3, g@l(r9)
  ld r5, g+8@l(r9)
  ld r4, g(r2)
  lis r10, g@highest
  ori r10, r10, g@higher
  mflr r0
  mtctr r12
  mtlr r0
  b .Lnext
.Lnext:
  bne+ cr1, .Lnext
  beq- .Lnext
  bdnz .Lnext
  bdz- .Lnext
  bdnzt cr1*4+eq, .Lnext
  bt cr7*4+so, .Lnext
  bf cr0*4+lt, .Lnext
  bc 12, 2, .Lnext
  bc 4, 30, .Lnext
  bl callee
  nop
  beqlr
  bgelr- cr3
  bdnzlr
  bnectr cr2
  bclr 20, 0
  bcctr 12, 6
  bctrl
  sync
  isync
  tw 31, r0, r0
end;

end.
