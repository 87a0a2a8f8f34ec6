// not of a Boolean that an operation leaves in the flags: the condition is
// inverted and nothing is emitted, but the negation of a floating-point
// ordering holds when an operand is a NaN (no ordering does), with the
// x87 stack, SSE and AVX alike.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t/x87 %t/sse2 %t/avx2 %t/text && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t/x87 -FE%t/x87 %s
// RUN: %run ./x87/boolean_not_flags | FileCheck %s
// RUN: %qxc -CfSSE2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/sse2 -FE%t/sse2 %s
// RUN: %run ./sse2/boolean_not_flags | FileCheck %s
// RUN: %qxc -CfAVX2 -CpCOREAVX2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/avx2 -FE%t/avx2 %s
// RUN: %run ./avx2/boolean_not_flags | FileCheck %s
// RUN: %{unoptimised} %qxc -CfSSE2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefix=ASM %s < text/boolean_not_flags.s
program boolean_not_flags;
{$mode objkzr}
{$I helper.inc}

var
  d, e, nan: Double;
  t: Boolean;
  n: LongInt;
  st: set of 0..31;

procedure show(b: Boolean);
begin
  if b then print_int(1) else print_int(0);
end;

begin
  // The membership test's flags, inverted: the set instruction takes the
  // opposite condition and nothing is added.
  // ASM-LABEL: t := not (n in st);
  // ASM: btl
  // ASM: setncb U_$P$BOOLEAN_NOT_FLAGS_$$_T
  // ASM-NEXT: # [
  st := [1, 3];
  n := 3;
  t := not (n in st);
  show(t);
  n := 4;
  t := not (n in st);
  show(t);
  // CHECK: 0
  // CHECK-NEXT: 1

  d := 1.0;
  e := 2.0;
  nan := 0.0;
  nan := nan / nan;
  t := not (d < e);
  show(t);
  t := not (e < d);
  show(t);
  t := not (d <= e);
  show(t);
  t := not (e >= d);
  show(t);
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // Above and above or equal are false for a NaN already: their negations
  // are the integer conditions below or equal and below, without a parity
  // test.  Below and below or equal test the parity: their negation tests
  // the value.
  // ASM-LABEL: t := not (nan < d);
  // ASM: comisd
  // ASM-NEXT: setnpb [[P:%[a-d]l]]
  // ASM-NEXT: setbb [[B:%[a-d]l]]
  // ASM-NEXT: andb [[P]],[[B]]
  // ASM-NEXT: testb [[B]],[[B]]
  // ASM-NEXT: seteb U_$P$BOOLEAN_NOT_FLAGS_$$_T
  // ASM-LABEL: t := not (nan > d);
  // ASM: comisd
  // ASM-NEXT: setbeb U_$P$BOOLEAN_NOT_FLAGS_$$_T
  // ASM-LABEL: t := not (d >= nan);
  // ASM: comisd
  // ASM-NEXT: setbb U_$P$BOOLEAN_NOT_FLAGS_$$_T
  t := not (nan < d);
  show(t);
  t := not (d < nan);
  show(t);
  t := not (nan <= d);
  show(t);
  t := not (d <= nan);
  show(t);
  t := not (nan > d);
  show(t);
  t := not (d > nan);
  show(t);
  t := not (nan >= d);
  show(t);
  t := not (d >= nan);
  show(t);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // In a condition the comparison is a jump whose labels change places.
  if not (nan < d) then print_int(1) else print_int(0);
  if not (d < e) then print_int(1) else print_int(0);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
end.
