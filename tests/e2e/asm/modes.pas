// The assembler mode is chosen by name with -R and {$asmmode}: "gas" and
// "default" (the standard mode) read AArch64 blocks; a name the compiler has
// no reader for is rejected by the option and by the directive.
// REQUIRES: rtl, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t -Rgas %s
// RUN: %run ./modes | FileCheck %s --check-prefix=SUM
// RUN: not %rtl_qxc -FU%t -FE%t -Rintel %s 2>&1 | FileCheck %s --check-prefix=OPTION
// RUN: not %rtl_qxc -FU%t -FE%t -dBAD %s 2>&1 | FileCheck %s --check-prefix=DIRECTIVE
// SUM: 15
// OPTION: Error: Illegal parameter: -Rintel
// DIRECTIVE: modes.pas(28,2) Error: Illegal assembler style specified "INTEL"
program modes;

{$asmmode GAS}
function seven: Int64; assembler; nostackframe;
asm
  mov x0, #7
end;

{$asmmode Default}
function eight: Int64; assembler; nostackframe;
asm
  mov x0, #8
end;

{$ifdef BAD}
{$asmmode intel}
{$endif}

begin
  writeln(seven + eight);
end.
