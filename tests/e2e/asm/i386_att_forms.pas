// The instructions of an AT&T asm block of qxc386 encode as as --32
// encodes the same text: moves of every width with immediates and
// references (displacement, base, index, scale, segment overrides, an
// absolute address under fs), zero and sign extension, the integer
// arithmetic, shifts, bit tests, stack and flag instructions, conditions in
// jumps, sets and conditional moves, the prefixes on their own line and on
// the instruction's, the string instructions written bare and with their
// operands, indirect jumps and calls, the x87 loads, stores, arithmetic and
// comparisons with their size suffixes and stack registers, and the SSE,
// SSE2 and MMX forms the code generators emit.  The text the AT&T writer
// prints for the block reads back into the same instructions, and encodes
// to the same bytes.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{unoptimised} %rtl_qxc -FU%t -FE%t %s > messages.txt 2>&1
// RUN: %{unoptimised} not grep -E '(Error|Warning):' messages.txt
// RUN: %{unoptimised} objdump -d --insn-width=16 i386_att_forms.o | sed -n '/_FORMS>:/,/^$/p' | sed -n 's/^ *[0-9a-f]*:\t//p' | sed 's/ <[^>]*>$//' > block.txt
// RUN: %{unoptimised} sed -n '/^asm$/,/^end;$/p' %s | sed '1s/.*/forms:/;$s/.*/  ret/' > block.s
// RUN: %{unoptimised} as --32 -o block.o block.s 2> as.txt
// RUN: %{unoptimised} objdump -d --insn-width=16 block.o | sed -n '/<forms>:/,/^$/p' | sed -n 's/^ *[0-9a-f]*:\t//p' | sed 's/ <[^>]*>$//' > reference.txt
// RUN: %{unoptimised} test $(wc -l < reference.txt) -eq 310 && diff reference.txt block.txt
// Printed, read back and printed again.
// RUN: %{unoptimised} %rtl_qxc -FU%t -FE%t -Aas -a %s
// RUN: %{unoptimised} awk '/^P\$I386_ATT_FORMS_\$\$_FORMS:/{f=1;next} /^\.Le[0-9]*:/{f=0} f' i386_att_forms.s | grep -v '^#' | sed '$d' > printed.txt
// RUN: %{unoptimised} (printf 'program again;\nprocedure forms; assembler; nostackframe;\nasm\n'; cat printed.txt; printf 'end;\nbegin\nend.\n') > again.pas
// RUN: %{unoptimised} %rtl_qxc -FU%t -FE%t -Aas -a again.pas > messages.txt 2>&1
// RUN: %{unoptimised} not grep -E '(Error|Warning):' messages.txt
// RUN: %{unoptimised} awk '/^P\$AGAIN_\$\$_FORMS:/{f=1;next} /^\.Le[0-9]*:/{f=0} f' again.s | grep -v '^#' | sed '$d' > reprinted.txt
// RUN: %{unoptimised} sed -E 's/\.Lj[0-9]+/.Lj/g' printed.txt > printed.norm && sed -E 's/\.Lj[0-9]+/.Lj/g' reprinted.txt > reprinted.norm
// RUN: %{unoptimised} test $(wc -l < printed.norm) -eq 321 && diff printed.norm reprinted.norm
// RUN: %{unoptimised} objdump -d --insn-width=16 again.o | sed -n '/_FORMS>:/,/^$/p' | sed -n 's/^ *[0-9a-f]*:\t//p' | sed 's/ <[^>]*>$//' > again.txt
// RUN: %{unoptimised} diff reference.txt again.txt
program i386_att_forms;

procedure forms; assembler; nostackframe;
asm
  movl %eax, %ebx
  movw %ax, %bx
  movb %al, %bl
  movb %ah, %dl
  movl $0x12345678, %ecx
  movl $-1, %edx
  movw $7, %si
  movb $-3, %cl
  movl 8(%ebp), %eax
  movl -4(%ebp), %eax
  movl %eax, 12(%esp)
  movl (%eax,%ebx,4), %ecx
  movl 16(%eax,%ebx,8), %ecx
  movl -128(%esi,%edi), %ecx
  movl 0x400(%ebx), %eax
  movl (,%ebx,4), %ecx
  movl $7%4, %eax
  movl %fs:4, %eax
  movl %gs:(%eax), %ebx
  movl %es:8(%edi), %eax
  movzbl (%esi), %eax
  movzwl %ax, %ecx
  movzbw %al, %dx
  movsbl %bl, %eax
  movsbl (%esi), %eax
  movswl (%eax), %edx
  movsbw %al, %dx
  leal 4(%eax,%ecx,2), %edx
  leal (%eax), %eax
  addl $1, %eax
  addl $1000, %ebx
  addl %ecx, (%edx)
  addw $300, %bx
  addb $200, %al
  subl $8, %esp
  subl 4(%esp), %eax
  adcl %eax, %ebx
  sbbl $3, %ecx
  andl $0xff, %eax
  orl %eax, %eax
  orw $0x100, (%ebx)
  xorl %edx, %edx
  cmpl $10, %eax
  cmpb $1, (%eax)
  cmpl %eax, 4(%ebx,%ecx,4)
  testl %eax, %eax
  testb $1, %al
  testl $0x10000, (%edx)
  incl %eax
  decl 4(%ebx)
  incb %cl
  incw %ax
  negl %eax
  notl %ebx
  imull %ecx, %eax
  imull $12, %ecx, %eax
  imull $300, (%ebx), %edx
  imull %ebx
  mull %ebx
  idivl %ecx
  divl 4(%esp)
  divb %cl
  cltd
  cwtl
  cbtw
  shll $2, %eax
  shll %eax
  shrl %cl, %edx
  sarl $1, %eax
  sarw $3, %ax
  shldl $4, %eax, %edx
  shrdl %cl, %edx, %eax
  roll $3, %eax
  rorb %cl, %al
  rcll $1, %ebx
  bswap %eax
  btl $3, %eax
  btsl %ecx, (%eax)
  btrl $31, (%edx)
  bsfl %eax, %ecx
  bsrl (%ebx), %edx
  pushl %ebp
  pushl $5
  pushl $1000
  pushl 8(%ebp)
  pushw %ax
  popl %ebx
  popl (%eax)
  pushfl
  popfl
  pushal
  popal
  movl %esp, %ebp
  leave
  sete %al
  setne %bl
  setb (%eax)
  setge %cl
  setnae %dl
  seta 1(%esi)
  cmovnel %ecx, %eax
  cmovll (%ebx), %eax
  cmovbe %edx, %esi
  xchgl %eax, %ebx
  xchgl %ecx, %edx
  xchgl %eax, (%esi)
  cmpxchgl %ecx, (%edx)
  lock
  xaddl %eax, (%ecx)
  lock incl (%eax)
  lock cmpxchg8b (%esi)
  rep
  movsl
  rep movsb
  rep stosl
  repne scasb
  repe cmpsb
  movsd
  movsl (%esi),%es:(%edi)
  movsb (%esi),(%edi)
  stosl
  lodsb
  scasw
  cld
  std
  clc
  stc
.L1:
  jmp .L2
  je .L1
  jne .L2
  jl .L1
  jge .L2
  jb .L1
  jae .L2
  ja .L1
  jbe .L2
  js .L1
  jns .L2
  jo .L1
  jno .L2
  jp .L1
  jnp .L2
  jecxz .L1
  loop .L1
  jz .L3
  jmp .L1
.L2:
  jmp *%eax
  jmp *(%eax)
  jmp *8(%eax,%ecx,4)
  call *%edx
  call *4(%ebx)
  ret
  ret $8
  nop
  int $0x80
  int3
  hlt
  fldl 8(%ebp)
  flds (%eax)
  fldt (%eax)
  fildl (%eax)
  fildq (%eax)
  filds (%eax)
  fistpl (%eax)
  fistpq 8(%esp)
  fistps (%eax)
  fisttpl (%eax)
  fstpl (%eax)
  fstps 4(%esp)
  fstpt (%ecx)
  fstl (%eax)
  fsts (%eax)
  fld %st(1)
  fld %st(3)
  fst %st(2)
  fstp %st(1)
  fxch %st(2)
  fxch
  faddp %st, %st(1)
  fmulp %st, %st(2)
  fsubp %st, %st(1)
  fsubrp %st, %st(1)
  fdivp %st, %st(1)
  fdivrp %st, %st(3)
  fadd %st(2), %st
  fadd %st, %st(2)
  fsub %st(1), %st
  fsubr %st, %st(1)
  fmul %st(1), %st
  fdiv %st(1), %st
  fdivr %st(2), %st
  faddl (%eax)
  fadds 4(%eax)
  fsubl (%eax)
  fsubrl (%eax)
  fmull 8(%esp)
  fdivl (%eax)
  fdivrs (%eax)
  fiaddl (%eax)
  fimuls (%eax)
  fidivl (%eax)
  fcoml (%eax)
  fcompl (%eax)
  fcompp
  fcom %st(1)
  fucom %st(1)
  fucompp
  fcomi %st(1), %st
  fcomip %st(1), %st
  fucomip %st(1), %st
  fcmovb %st(1), %st
  fnstsw %ax
  fstsw %ax
  fnstcw (%eax)
  fldcw (%eax)
  fwait
  fldz
  fld1
  fldpi
  fchs
  fabs
  fsqrt
  frndint
  fsin
  fcos
  fpatan
  fscale
  fprem
  fxam
  ftst
  fninit
  fclex
  ffree %st(7)
  movss (%eax), %xmm0
  movss %xmm1, %xmm2
  movss %xmm0, 4(%esp)
  movsd (%eax), %xmm1
  movsd %xmm1, 8(%esp)
  movsd %xmm3, %xmm4
  addsd %xmm1, %xmm0
  addss (%eax), %xmm0
  subsd %xmm1, %xmm0
  subss %xmm2, %xmm3
  mulsd 8(%ebx), %xmm0
  mulss %xmm1, %xmm0
  divsd %xmm1, %xmm0
  divss (%eax), %xmm5
  sqrtsd %xmm1, %xmm0
  sqrtss %xmm0, %xmm0
  minsd %xmm1, %xmm0
  maxss %xmm1, %xmm0
  cvtsi2sd %eax, %xmm0
  cvtsi2sdl (%eax), %xmm0
  cvtsi2ss %ecx, %xmm1
  cvtsi2ssl 4(%esp), %xmm1
  cvttsd2si %xmm0, %eax
  cvtsd2si %xmm0, %eax
  cvttss2si (%eax), %edx
  cvtss2sd %xmm1, %xmm0
  cvtsd2ss %xmm1, %xmm0
  cvtsd2ss (%eax), %xmm0
  ucomisd %xmm1, %xmm0
  ucomiss (%eax), %xmm0
  comisd %xmm1, %xmm0
  comiss %xmm1, %xmm0
  xorps %xmm0, %xmm0
  xorpd %xmm1, %xmm1
  andps %xmm1, %xmm0
  andpd (%eax), %xmm0
  andnpd %xmm1, %xmm0
  orpd %xmm1, %xmm0
  movaps %xmm1, %xmm0
  movaps (%eax), %xmm0
  movapd %xmm0, (%edx)
  movups (%eax), %xmm2
  movupd %xmm2, (%eax)
  movdqa (%eax), %xmm0
  movdqu %xmm0, (%ebx)
  movd %eax, %xmm0
  movd %xmm0, %eax
  movd (%eax), %xmm1
  movd %xmm1, (%eax)
  movq (%eax), %xmm0
  movq %xmm0, (%eax)
  movq %xmm1, %xmm0
  pxor %xmm0, %xmm0
  paddd %xmm1, %xmm0
  paddq (%eax), %xmm0
  psubd %xmm1, %xmm0
  pand %xmm1, %xmm0
  por %xmm1, %xmm0
  pcmpeqd %xmm1, %xmm0
  pshufd $0x1b, %xmm1, %xmm0
  shufps $0, %xmm1, %xmm0
  unpcklps %xmm1, %xmm0
  unpcklpd %xmm1, %xmm0
  psllq $32, %xmm0
  psrlq $1, %xmm1
  cvtdq2pd %xmm1, %xmm0
  cvtps2pd %xmm1, %xmm0
  movmskpd %xmm0, %eax
  stmxcsr (%eax)
  ldmxcsr 4(%esp)
  emms
  movq %mm0, %mm1
  movd %eax, %mm0
  cpuid
  rdtsc
  sahf
  lahf
  xlat
.L3:
  nop
end;

begin
end.
