// qxc386 reads AT&T blocks in the modes "att" and "default" (the standard
// mode), chosen with -R and {$asmmode}; a mode of another processor is
// rejected by the option and by the directive.
// REQUIRES: rtl, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t -Ratt %s
// RUN: %run ./i386_modes | FileCheck %s --check-prefix=SUM
// RUN: %rtl_qxc -FU%t -FE%t -Rdefault %s
// RUN: %run ./i386_modes | FileCheck %s --check-prefix=SUM
// RUN: not %rtl_qxc -FU%t -FE%t -Rgas %s 2>&1 | FileCheck %s --check-prefix=OPTION
// RUN: not %rtl_qxc -FU%t -FE%t -dBAD %s 2>&1 | FileCheck %s --check-prefix=DIRECTIVE
// SUM: 15
// OPTION: Error: Illegal parameter: -Rgas
// DIRECTIVE: i386_modes.pas(30,2) Error: Illegal assembler style specified "GAS"
program i386_modes;

{$asmmode ATT}
function seven: LongInt; assembler; nostackframe;
asm
  movl $7, %eax
end;

{$asmmode Default}
function eight: LongInt; assembler; nostackframe;
asm
  movl $8, %eax
end;

{$ifdef BAD}
{$asmmode gas}
{$endif}

begin
  writeln(seven + eight);
end.
