// Faulty asm blocks are reported at their line and column and reading goes
// on with the next line: an unknown mnemonic, an operand of the wrong
// syntax, a register the processor does not have, the zero register as a
// base, an index shift the load cannot take, a shift the instruction cannot
// take, a seventh operand, a bad relocation operator, local labels defined
// twice or never, an undeclared Pascal label, memory after a constant.
// REQUIRES: cpu-aarch64
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Fatal:
// CHECK: errors.pas(31,3) Error: Unrecognized opcode FROB
// CHECK-NEXT: errors.pas(32,14) Error: Assembler syntax error in operand
// CHECK-NEXT: errors.pas(33,11) Error: Unknown identifier "EAX"
// CHECK-NEXT: errors.pas(34,12) Error: Invalid register used in memory reference expression: "xzr"
// CHECK-NEXT: errors.pas(35,26) Error: Invalid reference syntax
// CHECK-NEXT: errors.pas(36,19) Error: Syntax error while trying to parse a shifter operand
// CHECK-NEXT: errors.pas(37,29) Error: Too many operands on line
// CHECK-NEXT: errors.pas(38,14) Error: Illegal expression
// CHECK-NEXT: errors.pas(40,1) Error: Duplicate local symbol .LTWICE
// CHECK-NEXT: errors.pas(43,1) Error: Unknown label identifier .LNOWHERE
// CHECK-NEXT: errors.pas(47,3) Error: Unknown label identifier NOLABEL
// CHECK-NEXT: errors.pas(52,14) Error: Invalid operand type
// CHECK-NEXT: Fatal: There were 12 errors compiling module, stopping
// CHECK-NEXT: Fatal: Compilation aborted
program errors;

var
  g: Int64;

procedure faulty; assembler;
asm
  nop
  frob x0, x1
  mov x0, x1 x2
  mov x0, eax
  ldr x0, [xzr]
  ldr x0, [x1, x2, lsl #1]
  add x0, x1, x2, ror #1
  mov x0, x1, x2, x3, x4, x5, x6
  adrp x0, g@HIGH
.Ltwice:
.Ltwice:
  b .Lnowhere
  ret
end;

procedure labels; assembler;
asm
  nolabel:
end;

procedure first_operand; assembler;
asm
  ldr #1, [x1]
end;

begin
end.
