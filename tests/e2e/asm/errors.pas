// Faulty asm blocks are reported at their line and column and reading goes
// on with the next line: an unknown mnemonic, an operand of the wrong
// syntax, a register the processor does not have, the zero register as a
// base, an index shift the load cannot take, a shift the instruction cannot
// take, a seventh operand, a relocation operator that does not exist, a
// local label defined twice and one never defined.
// REQUIRES: cpu-aarch64
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Fatal:
// CHECK: errors.pas(30,3) Error: Unrecognized opcode FROB
// CHECK-NEXT: errors.pas(31,14) Error: Assembler syntax error in operand
// CHECK-NEXT: errors.pas(32,11) Error: Unknown identifier "EAX"
// CHECK-NEXT: errors.pas(33,12) Error: Invalid register used in memory reference expression: "xzr"
// CHECK-NEXT: errors.pas(34,26) Error: Invalid reference syntax
// CHECK-NEXT: errors.pas(35,19) Error: Syntax error while trying to parse a shifter operand
// CHECK-NEXT: errors.pas(36,29) Error: Too many operands on line
// CHECK-NEXT: errors.pas(37,14) Error: Illegal expression
// CHECK-NEXT: errors.pas(39,1) Error: Duplicate local symbol .LTWICE
// CHECK-NEXT: errors.pas(42,1) Error: Unknown label identifier .LNOWHERE
// CHECK-NEXT: errors.pas(46,3) Error: Unknown label identifier NOLABEL
// CHECK-NEXT: Fatal: There were 11 errors compiling module, stopping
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

begin
end.
