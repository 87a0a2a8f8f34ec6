// Routines passed as blocks: a plain routine's block is one constant literal,
// global and with a signature, that both assignments share, pointing at the
// isa variable, an invoke routine calling the routine and a descriptor
// giving the literal's size; a method's block is a literal on the stack
// flagged with a signature only, holding the invoke routine, which calls
// the method value stored behind the literal's base.
// REQUIRES: gas-writer, statement-codegen, conversion-codegen, memory-codegen, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s prog.pas && cp %{inputs}/blockrtl.pas .
// RUN: %qxc -Cn -a -Fu%{inputs:units} -FU%t prog.pas 2>&1 | FileCheck %s --check-prefix=MSG --allow-empty --implicit-check-not=Error: --implicit-check-not=Fatal:
// RUN: FileCheck %s --input-file=prog.s
// MSG-NOT: Warning:
// CHECK-LABEL: PASCALMAIN:
// CHECK: adrp x0,TC_$P$PROG_$$_BLOCK_LITERAL_FOR___KZR_BLOCK_INVOKE_Q_[[Q:[0-9]+_[0-9A-F]+]]
// CHECK: adrp x1,U_$P$PROG_$$_B1
// CHECK: adrp x0,TC_$P$PROG_$$_BLOCK_LITERAL_FOR___KZR_BLOCK_INVOKE_Q_[[Q]]
// CHECK: adrp x1,U_$P$PROG_$$_B2
// CHECK: adrp x0,:got:U_$BLOCKRTL_$$__NSCONCRETESTACKBLOCK
// CHECK: str x0,[sp]
// CHECK: movz w0,#16384,lsl #16
// CHECK-NEXT: str w0,[sp, #8]
// CHECK-NEXT: str wzr,[sp, #12]
// CHECK: ldr x0,[x0, :got_lo12:P$PROG_$$___KZR_BLOCK_INVOKE_M_[[M:[0-9]+_[0-9A-F]+]]$LONGINT]
// CHECK-NEXT: str x0,[sp, #16]
// CHECK: adrp x0,TC_$P$PROG_$$___KZR_BLOCK_DESCRIPTOR_SIMPLE_[[MDESC:[0-9A-F]+]]
// CHECK: str x0,[sp, #24]
// CHECK: str x1,[sp, #32]
// CHECK-NEXT: str x0,[sp, #40]
// CHECK-NEXT: mov x0,sp
// CHECK-NEXT: adrp x1,U_$P$PROG_$$_B1
// CHECK: P$PROG_$$___KZR_BLOCK_INVOKE_Q_[[Q]]$LONGINT:
// CHECK: bl P$PROG_$$_Q$LONGINT
// CHECK: P$PROG_$$___KZR_BLOCK_INVOKE_M_[[M]]$LONGINT:
// CHECK: ldr x{{[0-9]+}},[x0, #40]
// CHECK: ldr x19,[x{{[0-9]+}}, #32]
// CHECK: blr x19
// CHECK: TC_$P$PROG_$$___KZR_BLOCK_DESCRIPTOR_SIMPLE_[[QDESC:[0-9A-F]+]]:
// CHECK-NEXT: .quad 0,32
// CHECK: TC_$P$PROG_$$_BLOCK_LITERAL_FOR___KZR_BLOCK_INVOKE_Q_[[Q]]:
// CHECK-NEXT: .quad U_$BLOCKRTL_$$__NSCONCRETEGLOBALBLOCK
// CHECK-NEXT: .long 1342177280,0
// CHECK-NEXT: .quad P$PROG_$$___KZR_BLOCK_INVOKE_Q_[[Q]]$LONGINT
// CHECK-NEXT: .quad TC_$P$PROG_$$___KZR_BLOCK_DESCRIPTOR_SIMPLE_[[QDESC]]
// CHECK: TC_$P$PROG_$$___KZR_BLOCK_DESCRIPTOR_SIMPLE_[[MDESC]]:
// CHECK-NEXT: .quad 0,48
// CHECK-NOT: BLOCK_LITERAL_FOR
program prog;
{$mode objkzr}
uses blockrtl;
type
  TProc = procedure(a: LongInt); cdecl; cblock;
  TObj = object
    procedure m(a: LongInt);
  end;
procedure q(a: LongInt); begin end;
procedure TObj.m(a: LongInt); begin end;
var b1, b2: TProc; o: TObj;
begin
  b1 := @q;
  b2 := @q;
  b1 := @o.m;
end.
