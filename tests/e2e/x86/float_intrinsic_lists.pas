// The instruction sequences of the real intrinsics kept inline (the
// results go to variables: the routines return no real).
// REQUIRES: cpu-i386, statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: mkdir -p %t/u1 && %qxc -Aas -a -Fu%{inputs:units} -Fu%{inputs} -FU%t/u1 -FE%t %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ALL,X87 --input-file=u1/float_intrinsic_lists.s
// RUN: mkdir -p %t/u2 && %qxc -CfSSE2 -Aas -a -Fu%{inputs:units} -Fu%{inputs} -FU%t/u2 -FE%t %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ALL,SSE2 --input-file=u2/float_intrinsic_lists.s
// RUN: mkdir -p %t/u3 && %qxc -CfSSE3 -Aas -a -Fu%{inputs:units} -Fu%{inputs} -FU%t/u3 -FE%t %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ALL,SSE3 --input-file=u3/float_intrinsic_lists.s
// RUN: mkdir -p %t/u4 && %qxc -CfSSE41 -dINLINE_INT -Aas -a -Fu%{inputs:units} -Fu%{inputs} -FU%t/u4 -FE%t %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ALL,SSE41 --input-file=u4/float_intrinsic_lists.s
// RUN: mkdir -p %t/u5 && %qxc -CfAVX2 -CpCOREAVX2 -dINLINE_INT -dFMA -Aas -a -Fu%{inputs:units} -Fu%{inputs} -FU%t/u5 -FE%t %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ALL,AVX --input-file=u5/float_intrinsic_lists.s
// Under size optimisation Trunc calls the run-time routine (only Trunc is
// compiled there).
// RUN: mkdir -p %t/u6 && %qxc -Os -dTRUNC_ONLY -Aas -a -Fu%{inputs:units} -Fu%{inputs} -FU%t/u6 -FE%t %s
// RUN: %{unoptimised} FileCheck %s --check-prefix=SIZE --input-file=u6/float_intrinsic_lists.s
// SIZE: call{{[[:space:]]+}}kzr_trunc_real
unit float_intrinsic_lists;
{$mode objkzr}

interface

uses realfns;

function trunc_double(d: Double): Int64;
{$ifndef TRUNC_ONLY}
procedure sqrt_double(d: Double; var r: Double);
procedure abs_single(s: Single; var r: Single);
{$endif}
{$ifdef INLINE_INT}
procedure int_single(s: Single; var r: Single);
procedure frac_single(s: Single; var r: Single);
{$endif}
{$ifdef FMA}
procedure fma_both_products_negated(a, b, c: Double; var r: Double);
procedure fma_product_and_addend_negated(a, b, c: Double; var r: Double);
{$endif}

implementation

{$ifndef TRUNC_ONLY}
// ALL-LABEL: FLOAT_INTRINSIC_LISTS_$$_SQRT_DOUBLE$DOUBLE$DOUBLE:
// X87: fsqrt
// SSE2: sqrtsd %xmm
// AVX: vsqrtsd %xmm{{[0-9]+}},%xmm{{[0-9]+}},%xmm
// ALL: ret
procedure sqrt_double(d: Double; var r: Double);
begin
  r := Sqrt(d);
end;
{$endif}

// ALL-LABEL: FLOAT_INTRINSIC_LISTS_$$_TRUNC_DOUBLE$DOUBLE$$INT64:
// X87: fnstcw [[NEW:-?[0-9]+\(%ebp\)]]
// X87-NEXT: fnstcw [[OLD:-?[0-9]+\(%ebp\)]]
// X87-NEXT: orw $3840,[[NEW]]
// X87-NEXT: fldl
// X87-NEXT: fldcw [[NEW]]
// X87-NEXT: fistpq
// X87-NEXT: fldcw [[OLD]]
// X87-NEXT: fwait
// SSE3-NOT: fnstcw
// SSE3: fisttpq
// SSE3-NOT: fwait
// ALL: ret
function trunc_double(d: Double): Int64;
begin
  Result := Trunc(d);
end;

{$ifndef TRUNC_ONLY}
// ALL-LABEL: FLOAT_INTRINSIC_LISTS_$$_ABS_SINGLE$SINGLE$SINGLE:
// X87: fabs
// SSE2: andps KZR_ABSMASK_SINGLE,%xmm
// AVX: vandps KZR_ABSMASK_SINGLE,%xmm{{[0-9]+}},%xmm
// ALL: ret
procedure abs_single(s: Single; var r: Single);
begin
  r := Abs(s);
end;
{$endif}

{$ifdef INLINE_INT}
// SSE41-LABEL: FLOAT_INTRINSIC_LISTS_$$_INT_SINGLE$SINGLE$SINGLE:
// SSE41-NOT: cvtss2sd
// SSE41: roundss $3,%xmm
// SSE41: ret
// AVX-LABEL: FLOAT_INTRINSIC_LISTS_$$_INT_SINGLE$SINGLE$SINGLE:
// AVX: vroundss $3,%xmm
// AVX: ret
procedure int_single(s: Single; var r: Single);
begin
  r := Int(s);
end;

// SSE41-LABEL: FLOAT_INTRINSIC_LISTS_$$_FRAC_SINGLE$SINGLE$SINGLE:
// SSE41: roundss $3,%xmm
// SSE41-NEXT: subss %xmm
// SSE41: ret
// AVX-LABEL: FLOAT_INTRINSIC_LISTS_$$_FRAC_SINGLE$SINGLE$SINGLE:
// AVX: vroundss $3,[[X:%xmm[0-9]+]],[[X]],[[R:%xmm[0-9]+]]
// AVX-NEXT: vsubss [[R]],[[X]],[[R]]
// AVX: ret
procedure frac_single(s: Single; var r: Single);
begin
  r := Frac(s);
end;
{$endif}

{$ifdef FMA}
// AVX-LABEL: FLOAT_INTRINSIC_LISTS_$$_FMA_BOTH_PRODUCTS_NEGATED$DOUBLE$DOUBLE$DOUBLE$DOUBLE:
// AVX-NOT: vxorpd
// AVX: vfmadd231sd
// AVX: ret
procedure fma_both_products_negated(a, b, c: Double; var r: Double);
begin
  r := FMA(-a, -b, c);
end;

// AVX-LABEL: FLOAT_INTRINSIC_LISTS_$$_FMA_PRODUCT_AND_ADDEND_NEGATED$DOUBLE$DOUBLE$DOUBLE$DOUBLE:
// AVX-NOT: vxorpd
// AVX: vfnmsub231sd
// AVX: ret
procedure fma_product_and_addend_negated(a, b, c: Double; var r: Double);
begin
  r := FMA(a, -b, -c);
end;
{$endif}

end.
