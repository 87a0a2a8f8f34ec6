// 64-bit shifts on register pairs, negation and not, and float negation on
// the x87 stack, in SSE and in AVX registers: constant counts are taken
// modulo 64 (0 and 64 shift by nothing), a count of 32 or more in a
// register moves one half over the other, shr is logical also for Int64,
// and a negated float differs from its value in the sign bit alone.  The
// output is the same with every floating-point unit.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t/x87 %t/sse2 %t/avx2 %t/text && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t/x87 -FE%t/x87 %s
// RUN: %run ./x87/pair_shifts_negation | FileCheck %s
// RUN: %qxc -CfSSE2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/sse2 -FE%t/sse2 %s
// RUN: %run ./sse2/pair_shifts_negation | FileCheck %s
// RUN: %qxc -CfAVX2 -CpCOREAVX2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/avx2 -FE%t/avx2 %s
// RUN: %run ./avx2/pair_shifts_negation | FileCheck %s
//
// The instructions, in the assembler text of the same builds.
// RUN: %{unoptimised} %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefixes=ASM,X87 %s < text/pair_shifts_negation.s
// RUN: %{unoptimised} %qxc -CfSSE2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefix=SSE %s < text/pair_shifts_negation.s
// RUN: %{unoptimised} %qxc -CfAVX2 -CpCOREAVX2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefix=AVX %s < text/pair_shifts_negation.s
// RUN: %{unoptimised} %qxc -O2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefix=REGVAR %s < text/pair_shifts_negation.s
program pair_shifts_negation;
{$mode objkzr}
{$I helper.inc}

var
  a, n: Int64;
  b64: QWordBool;
  b64_bits: Int64 absolute b64;
  t: Boolean;
  bits: Int64;
  s: Single absolute bits;
  d: Double;
  e_bits: array[0..1] of Int64;
  e: Extended absolute e_bits;

// A register variable at -O2: shl 32 makes its low register the high half
// and one cleared register the low half, without a copy.
// REGVAR-LABEL: shifted := v shl 32;
// REGVAR-NEXT: xorl [[Z:%e[a-z]+]],[[Z]]
// REGVAR-NOT: {{^[[:space:]]+(shl|shld)}}
// REGVAR: end;
function shifted(v: Int64): Int64;
begin
  shifted := v shl 32;
end;

begin
  a := sub(0, 5);
  // ASM-LABEL: print_int(a shl 0);
  // ASM-NOT: {{sh[lr]d?l}}
  // ASM: call print_int
  // ASM-LABEL: print_int(a shl 64);
  // ASM-NOT: {{sh[lr]d?l}}
  // ASM: call print_int
  print_int(a shl 0);
  print_int(a shl 64);
  print_int(a shl 65);
  // CHECK: -5
  // CHECK-NEXT: -5
  // CHECK-NEXT: -10
  print_int(a shl 32);
  print_int(a shl 33);
  print_int(a shr 32);
  print_int(a shr 36);
  // CHECK-NEXT: -21474836480
  // CHECK-NEXT: -42949672960
  // CHECK-NEXT: 4294967295
  // CHECK-NEXT: 268435455
  // ASM-LABEL: print_int(a shr 4);
  // ASM: shrdl $4,[[HI:%e[a-z]+]],[[LO:%e[a-z]+]]
  // ASM-NEXT: shrl $4,[[HI]]
  print_int(a shr 4);
  print_int(a shl 4);
  // CHECK-NEXT: 1152921504606846975
  // CHECK-NEXT: -80

  // A count in a register: bit 5 of cl chooses between shld and the move
  // of the low half into the high one.
  // ASM-LABEL: print_int(a shl n);
  // ASM: testb $32,%cl
  // ASM-NEXT: je [[BELOW:\.L[a-z0-9]+]]
  // ASM-NEXT: shll %cl,[[LO:%e[a-z]+]]
  // ASM-NEXT: movl [[LO]],[[HI:%e[a-z]+]]
  // ASM-NEXT: xorl [[LO]],[[LO]]
  // ASM-NEXT: jmp [[DONE:\.L[a-z0-9]+]]
  // ASM-NEXT: [[BELOW]]:
  // ASM-NEXT: shldl %cl,[[LO]],[[HI]]
  // ASM-NEXT: shll %cl,[[LO]]
  // ASM-NEXT: [[DONE]]:
  n := 64;
  print_int(a shl n);
  print_int(a shr n);
  n := 40;
  print_int(a shl n);
  print_int(a shr n);
  n := 7;
  print_int(a shl n);
  print_int(a shr n);
  // CHECK-NEXT: -5
  // CHECK-NEXT: -5
  // CHECK-NEXT: -5497558138880
  // CHECK-NEXT: 16777215
  // CHECK-NEXT: -640
  // CHECK-NEXT: 144115188075855871
  print_int(shifted(a));
  print_int(shifted(sub(0, 4294967296)));
  // CHECK-NEXT: -21474836480
  // CHECK-NEXT: 0

  print_int(-a);
  print_int(not a);
  // CHECK-NEXT: 5
  // CHECK-NEXT: 4

  // not of a 64-bit Boolean in memory: its halves or-ed, true when zero.
  // ASM-LABEL: if not b64 then
  // ASM: movl U_$P$PAIR_SHIFTS_NEGATION_$$_B64,[[R:%e[a-z]+]]
  // ASM-NEXT: orl U_$P$PAIR_SHIFTS_NEGATION_$$_B64+4,[[R]]
  b64 := QWordBool(0);
  if not b64 then print_int(1) else print_int(0);
  b64_bits := sub(0, 4294967296);
  if not b64 then print_int(1) else print_int(0);
  t := less(a, 0);
  if not t then print_int(1) else print_int(0);
  if not less(0, a) then print_int(1) else print_int(0);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1

  // The sign mask of a vector register fills 16 bytes, 16-aligned: the AVX
  // form reads all of them.
  // X87-LABEL: s := -s;
  // X87: flds
  // X87-NEXT: fchs
  // SSE-LABEL: s := -s;
  // SSE: movss [[MASK:_\$PAIR_SHIFTS_NEGATION\$_L[a-z0-9]+]],[[T:%xmm[0-7]]]
  // SSE: xorps [[T]],
  // AVX-LABEL: s := -s;
  // AVX: vxorps [[MASK:_\$PAIR_SHIFTS_NEGATION\$_L[a-z0-9]+]],%xmm
  bits := 0;
  s := 1.5;
  s := -s;
  print_int(bits);
  s := -s;
  print_int(bits);
  // CHECK-NEXT: 3217031168
  // CHECK-NEXT: 1069547520
  // X87-LABEL: d := -d;
  // X87: fldl
  // X87-NEXT: fchs
  // SSE-LABEL: d := -d;
  // SSE: movsd [[DMASK:_\$PAIR_SHIFTS_NEGATION\$_L[a-z0-9]+]],[[T:%xmm[0-7]]]
  // SSE: xorpd [[T]],
  // AVX-LABEL: d := -d;
  // AVX: vxorpd [[DMASK:_\$PAIR_SHIFTS_NEGATION\$_L[a-z0-9]+]],%xmm
  d := 2.5;
  d := -d;
  print_double(d);
  // CHECK-NEXT: -2500
  // An extended value is negated on the x87 stack with every unit; its
  // sign is the top bit of the word at offset 8.
  // X87-LABEL: e := -e;
  // X87: fldt
  // X87-NEXT: fchs
  // SSE-LABEL: e := -e;
  // SSE: fchs
  // AVX-LABEL: e := -e;
  // AVX: fchs
  e_bits[1] := 0;
  e := 3.5;
  e := -e;
  print_int(e_bits[1]);
  e := -e;
  print_int(e_bits[1]);
  // CHECK-NEXT: 49152
  // CHECK-NEXT: 16384
  // SSE: [[MASK]]:
  // SSE-NEXT: .long 2147483648,2147483648,2147483648,2147483648
  // SSE: [[DMASK]]:
  // SSE-NEXT: .long 0,2147483648,0,2147483648
  // AVX: .section .rodata.n_[[MASK]]
  // AVX-NEXT: .balign 16
  // AVX-NEXT: .globl [[MASK]]
  // AVX-NEXT: [[MASK]]:
  // AVX-NEXT: .long 2147483648,2147483648,2147483648,2147483648
  // AVX: .section .rodata.n_[[DMASK]]
  // AVX-NEXT: .balign 16
  // AVX-NEXT: .globl [[DMASK]]
  // AVX-NEXT: [[DMASK]]:
  // AVX-NEXT: .long 0,2147483648,0,2147483648
end.
