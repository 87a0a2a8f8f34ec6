// The instructions of an Intel-syntax asm block of qxc386 encode as the
// GNU assembler encodes the same text under .intel_syntax noprefix, and as
// llvm-mc does: moves of every width with immediates in the suffix forms,
// references with base, index, scale (also written before the register),
// adjacent groups, displacements and segment overrides, size keywords,
// extensions, the integer arithmetic, shifts and bit tests, stack and flag
// instructions, jumps and conditions to local labels, indirect jumps and
// calls, sets and conditional moves, prefixes on their own line and on the
// instruction's, string instructions bare and with their operands (movsd
// and cmpsd without operands are the string forms), the x87 forms with
// their operand order (fsub and fdiv towards st(i) and their reversed
// forms), and the SSE, SSE2 and MMX forms, their memory sized by keyword
// and by the opcode.  The reference text is the block with its local labels
// renamed and its hexadecimal suffixes as 0x prefixes.  llvm-mc writes a
// move of a segment register to a 16-bit register without the operand-size
// prefix: that line is left out of its comparison.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{unoptimised} %rtl_qxc -FU%t -FE%t %s > messages.txt 2>&1
// RUN: %{unoptimised} not grep -E '(Error|Warning):' messages.txt
// RUN: %{unoptimised} objdump -d --insn-width=16 i386_intel_forms.o | sed -n '/_FORMS>:/,/^$/p' | sed -n 's/^ *[0-9a-f]*:\t//p' | sed 's/ <[^>]*>$//' > block.txt
// RUN: %{unoptimised} (echo '.intel_syntax noprefix'; sed -n '/^asm$/,/^end;$/p' %s | sed '1s/.*/forms:/;$s/.*/  ret/' | sed -E 's/@@/.L_/g; s/\b([0-9][0-9A-Fa-f]*)[hH]\b/0x\1/g') > block.s
// RUN: %{unoptimised} as --32 -o block.o block.s
// RUN: %{unoptimised} objdump -d --insn-width=16 block.o | sed -n '/<forms>:/,/^$/p' | sed -n 's/^ *[0-9a-f]*:\t//p' | sed 's/ <[^>]*>$//' > reference.txt
// RUN: %{unoptimised} test $(wc -l < reference.txt) -eq 208
// RUN: %{unoptimised} head -n 208 block.txt | diff reference.txt -
// RUN: %{unoptimised} llvm-mc-14 -triple=i386 -x86-asm-syntax=intel -filetype=obj -o mc.o block.s
// RUN: %{unoptimised} objdump -d --insn-width=16 mc.o | sed -n '/<forms>:/,/^$/p' | grep -v 'mov    .ds,' | sed -n 's/^ *[0-9a-f]*:\t\([0-9a-f ]*\).*/\1/p' | sed 's/ *$//' > mc.txt
// RUN: %{unoptimised} grep -v 'mov    .ds,' reference.txt | sed 's/\t.*//;s/ *$//' > reference.bytes
// RUN: %{unoptimised} diff reference.bytes mc.txt
program i386_intel_forms;

{$asmmode intel}
procedure forms; assembler; nostackframe;
asm
  mov eax, ebx
  mov ax, bx
  mov al, bl
  mov dl, ah
  mov ecx, 12345678h
  mov edx, -1
  mov si, 7
  mov cl, -3
  mov eax, 0FFh
  mov eax, [ebp+8]
  mov eax, [ebp-4]
  mov [esp+12], eax
  mov ecx, [eax+ebx*4]
  mov ecx, [eax+ebx*8+16]
  mov ecx, [esi+edi-128]
  mov eax, [ebx+400h]
  mov ecx, [ebx*4]
  mov ecx, [4*ebx]
  mov ecx, [ebx][esi]
  mov ecx, [ebx+2*esi+10]
  mov eax, 7 mod 4
  mov eax, (2+3)*4
  mov eax, fs:[4]
  mov ebx, gs:[eax]
  mov eax, es:[edi+8]
  mov dword ptr [eax], 5
  mov word ptr [eax+2], 6
  mov byte ptr [eax+1], 7
  mov ax, ds
  movzx eax, byte ptr [esi]
  movzx ecx, ax
  movzx dx, al
  movsx eax, bl
  movsx ecx, word ptr [esi+2]
  lea eax, [esi+edi]
  lea eax, [ebx+ebx*2+5]
  add eax, ebx
  add eax, 1
  add eax, 1000
  add dword ptr [esi], 4
  adc edx, ecx
  sub esp, 8
  sbb eax, [ebx]
  and eax, 0FFh
  or ax, 1234h
  xor al, al
  cmp eax, 5
  cmp byte ptr [eax], 5
  test eax, eax
  test byte ptr [eax], 80h
  inc ecx
  dec byte ptr [eax]
  neg eax
  not ebx
  imul ecx
  imul eax, ebx
  imul eax, ebx, 12
  imul eax, [esi], 1000
  mul ecx
  div ecx
  idiv dword ptr [esi]
  cdq
  xchg eax, ebx
  bswap eax
  bsf eax, ebx
  bsr ecx, [esi]
  shl eax, 3
  shl eax, 1
  shr eax, cl
  sar edx, 31
  rol eax, 8
  ror word ptr [esi], cl
  shld eax, ebx, 4
  shrd eax, ebx, cl
  bt eax, 3
  bts dword ptr [eax], ecx
  btr eax, ecx
  push eax
  push dword ptr [esi+4]
  pop ebx
  pop dword ptr [esi]
  nop
  cld
  std
@@back:
  jmp @@back
  je @@back
  jne @@forward
  jg @@back
  jae @@forward
  jecxz @@back
  loop @@back
@@forward:
  call eax
  call dword ptr [eax]
  jmp ecx
  jmp dword ptr [ebx+8]
  sete al
  setnle cl
  setb byte ptr [esi]
  cmovg eax, ebx
  cmovne ecx, [esi]
  rep movsb
  rep stosb
  repne scasb
  cmpsb
  lodsb
  movsw
  rep movsd
  movsd
  cmpsd
  stosd
  lodsd
  movsd xmm0, xmm1
  movs dword ptr es:[edi], dword ptr [esi]
  lods byte ptr [esi]
  stos word ptr [edi]
  movs byte ptr [edi], byte ptr fs:[esi]
  cmps dword ptr [esi], dword ptr [edi]
  lock inc dword ptr [eax]
  lock xadd [eax], ecx
  lock
  cmpxchg [esi], ecx
  fld qword ptr [eax]
  fld dword ptr [eax+4]
  fld tbyte ptr [eax]
  fld st(1)
  fld1
  fldz
  fstp qword ptr [eax]
  fst dword ptr [eax]
  fstp st(1)
  fild dword ptr [eax]
  fild qword ptr [eax]
  fild word ptr [eax]
  fistp qword ptr [eax]
  fistp dword ptr [eax]
  fadd qword ptr [eax]
  fadd st, st(2)
  fadd st(2), st
  faddp st(1), st
  fsub st, st(1)
  fsub st(1), st
  fsubr st, st(1)
  fsubr st(1), st
  fsubp st(1), st
  fsubrp st(1), st
  fsub dword ptr [eax]
  fsubr qword ptr [eax]
  fmul st, st(3)
  fmulp st(1), st
  fdiv st, st(1)
  fdiv st(1), st
  fdivr st(1), st
  fdivp st(1), st
  fdivrp st(1), st
  fdiv qword ptr [eax]
  fcom st(1)
  fcomp st(1)
  fcompp
  fucompp
  fcomip st, st(1)
  fxch st(2)
  fchs
  fabs
  fsqrt
  frndint
  fnstsw ax
  fldcw word ptr [eax]
  fnstcw word ptr [eax]
  fwait
  movss xmm0, dword ptr [eax]
  movss dword ptr [eax], xmm1
  movsd xmm1, [eax]
  movsd [eax+8], xmm2
  addsd xmm0, xmm1
  addss xmm0, dword ptr [eax]
  mulsd xmm2, [esi]
  subss xmm3, xmm4
  divsd xmm5, xmm6
  sqrtsd xmm0, xmm1
  cvtsi2sd xmm0, eax
  cvtsi2ss xmm1, dword ptr [esi]
  cvttsd2si eax, xmm0
  cvtss2sd xmm0, xmm1
  cvtsd2ss xmm1, xmm0
  ucomisd xmm0, xmm1
  comiss xmm2, dword ptr [eax]
  movd xmm0, eax
  movd eax, xmm1
  movq xmm0, [eax]
  movq [eax], xmm0
  movsd xmm1, qword ptr [eax]
  movsd qword ptr [eax+8], xmm2
  mulsd xmm2, qword ptr [esi]
  addsd xmm0, qword ptr [esi+8]
  movq xmm0, qword ptr [eax]
  movq qword ptr [eax], xmm0
  movq mm0, qword ptr [eax]
  movss xmm3, [eax]
  pxor xmm0, xmm0
  movaps xmm0, xmm1
  movups xmm1, [eax]
  movdqu xmm2, [esi]
  andpd xmm0, xmm1
  movq mm0, mm1
  paddd mm0, mm1
  emms
  int 80h
  ret 8
end;

begin
end.
