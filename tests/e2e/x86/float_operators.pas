// The i386 code of real operators, run natively on the x87 stack (for the
// default processor and the Pentium II), in SSE2 registers and with AVX2,
// with the same output: a - b with both operands in memory loads b and
// subtracts reversed from a; the difference of two products on the stack
// pops with the reversed subtraction; extended operands are loaded, never
// used from memory; comparisons go through fcompp, fnstsw and sahf before
// the Pentium II and fcomip after it, comisd and comiss in vector
// registers; with AVX c * 2.0 is c + c; an MMX difference of words and a
// packed sum of four singles (-Sv).
// REQUIRES: cpu-i386, statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Sv -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./float_operators | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ASM,X87,OLD --input-file=float_operators.s
// RUN: %qxc -Sv -CpPENTIUM2 -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./float_operators | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ASM,X87,P2 --input-file=float_operators.s
// RUN: %qxc -Sv -CfSSE2 -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./float_operators | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ASM,SSE --input-file=float_operators.s
// RUN: %qxc -Sv -CfAVX2 -CpCOREAVX2 -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./float_operators | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ASM,AVX --input-file=float_operators.s
program float_operators;
{$mode objkzr}
{$I helper.inc}

type
  twords = array[0..3] of SmallInt;
  tsingles = array[0..3] of Single;

var
  a, b, c, d: Double;
  s, t: Single;
  e, f: Extended;
  w, v, r: twords;
  p, q, o: tsingles;

procedure flag(x: Boolean);
begin
  if x then print_char('1') else print_char('0')
end;

procedure difference;
begin
  print_double(a - b)
end;

procedure products;
begin
  print_double(a * b - c * d)
end;

procedure extended_difference;
begin
  e := e - f;
  a := e;
  print_double(a)
end;

procedure doubled;
begin
  print_double(c * 2.0)
end;

procedure ordered;
begin
  flag(a < b); flag(s < t); print_char(#10)
end;

{$mmx+}
procedure packed_words;
begin
  r := w - v;
  print_part(r[0]); print_part(r[1]); print_part(r[2]); print_int(r[3])
end;
{$mmx-}

procedure packed_singles;
begin
  o := p + q;
  print_double(o[0]); print_double(o[3])
end;

begin
  a := 1.5; b := 2.5; c := 4.0; d := 0.5;
  s := 3.0; t := 0.25;
  e := 1.0; f := 6.0;
  w[0] := 1; w[1] := 2; w[2] := 3; w[3] := 4;
  v[0] := 10; v[1] := -20; v[2] := 30; v[3] := -40;
  p[0] := 1.5; p[3] := -2.0; q[0] := 0.25; q[3] := 8.0;
  difference;
  products;
  extended_difference;
  doubled;
  ordered;
  packed_words;
  packed_singles
end.

// CHECK:      -1000
// CHECK-NEXT: 1750
// CHECK-NEXT: -5000
// CHECK-NEXT: 8000
// CHECK-NEXT: 10
// CHECK-NEXT: -9 22 -27 44
// CHECK-NEXT: 1750
// CHECK-NEXT: 6000

// ASM-LABEL: P$FLOAT_OPERATORS_$$_DIFFERENCE:
// X87:        fldl U_$P$FLOAT_OPERATORS_$$_B
// X87-NEXT:   fsubrl U_$P$FLOAT_OPERATORS_$$_A
// SSE:        movsd U_$P$FLOAT_OPERATORS_$$_A,%[[R:xmm[0-7]]]
// SSE-NEXT:   subsd U_$P$FLOAT_OPERATORS_$$_B,%[[R]]
// AVX:        vmovsd U_$P$FLOAT_OPERATORS_$$_A,%[[A:xmm[0-7]]]
// AVX-NEXT:   vsubsd U_$P$FLOAT_OPERATORS_$$_B,%[[A]],%xmm{{[0-7]}}
// ASM-LABEL: P$FLOAT_OPERATORS_$$_PRODUCTS:
// X87:        fmull U_$P$FLOAT_OPERATORS_$$_A
// X87:        fmull U_$P$FLOAT_OPERATORS_$$_C
// X87-NEXT:   fsubrp %st,%st(1)
// SSE:        mulsd U_$P$FLOAT_OPERATORS_$$_B,%[[P:xmm[0-7]]]
// SSE:        mulsd U_$P$FLOAT_OPERATORS_$$_D,%[[Q:xmm[0-7]]]
// SSE-NEXT:   subsd %[[Q]],%[[P]]
// AVX:        vmulsd U_$P$FLOAT_OPERATORS_$$_B,%xmm{{[0-7]}},%[[P:xmm[0-7]]]
// AVX:        vmulsd U_$P$FLOAT_OPERATORS_$$_D,%xmm{{[0-7]}},%[[Q:xmm[0-7]]]
// AVX-NEXT:   vsubsd %[[Q]],%[[P]],%xmm{{[0-7]}}
// ASM-LABEL: P$FLOAT_OPERATORS_$$_EXTENDED_DIFFERENCE:
// ASM:        fldt U_$P$FLOAT_OPERATORS_$$_F
// ASM-NEXT:   fldt U_$P$FLOAT_OPERATORS_$$_E
// ASM-NEXT:   fsubp %st,%st(1)
// ASM-LABEL: P$FLOAT_OPERATORS_$$_DOUBLED:
// X87:        fmull
// SSE:        mulsd
// AVX:        vmovsd U_$P$FLOAT_OPERATORS_$$_C,%[[C:xmm[0-7]]]
// AVX-NEXT:   vaddsd %[[C]],%[[C]],%xmm{{[0-7]}}
// AVX-NOT:    vmulsd
// ASM-LABEL: P$FLOAT_OPERATORS_$$_ORDERED:
// X87:        fldl U_$P$FLOAT_OPERATORS_$$_B
// X87-NEXT:   fldl U_$P$FLOAT_OPERATORS_$$_A
// OLD-NEXT:   fcompp
// OLD-NEXT:   fnstsw %ax
// OLD-NEXT:   sahf
// P2-NEXT:    fcomip %st(1),%st(0)
// P2-NEXT:    fstp %st(0)
// SSE:        movsd U_$P$FLOAT_OPERATORS_$$_A,%[[A:xmm[0-7]]]
// SSE-NEXT:   comisd U_$P$FLOAT_OPERATORS_$$_B,%[[A]]
// SSE:        comiss U_$P$FLOAT_OPERATORS_$$_T,%xmm
// AVX:        vcomisd U_$P$FLOAT_OPERATORS_$$_B,%xmm
// AVX:        vcomiss U_$P$FLOAT_OPERATORS_$$_T,%xmm
// ASM-LABEL: P$FLOAT_OPERATORS_$$_PACKED_WORDS:
// ASM:        movq U_$P$FLOAT_OPERATORS_$$_W,%[[M:mm[0-7]]]
// ASM-NEXT:   psubw U_$P$FLOAT_OPERATORS_$$_V,%[[M]]
// ASM-NEXT:   movq %[[M]],U_$P$FLOAT_OPERATORS_$$_R
// ASM-LABEL: P$FLOAT_OPERATORS_$$_PACKED_SINGLES:
// ASM:        addps %xmm{{[0-7]}},%xmm{{[0-7]}}
