// The data directives of a block write their values where the block
// stands: numbers in every base and constant expressions, alignments
// (".p2align" beyond 16 aligns to 1 and writes nothing), strings with their
// escapes; a block that ends outside the code section is returned to it
// with a warning, and a string of more than one character where a byte is
// wanted is reported.
// REQUIRES: cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %qxc -vw -a -s -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=MSG --implicit-check-not=Error: --implicit-check-not=Warning:
// RUN: FileCheck %s < directives.s
// RUN: not %qxc -dBAD -s -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=BAD
// MSG: directives.pas(55,1) Warning: assembler code not returned to text section
// CHECK-LABEL: P$DIRECTIVES_$$_NUMBERS:
// CHECK:      .byte 31
// CHECK-NEXT: .byte 15
// CHECK-NEXT: .byte 5
// CHECK-NEXT: .byte 16
// CHECK-NEXT: .byte 16
// CHECK-NEXT: .byte 15
// CHECK-NEXT: .balign 8
// CHECK-NEXT: .balign 8
// CHECK-NEXT: .short 65535
// CHECK-NEXT: .long 14
// CHECK-NEXT: .quad 20
// CHECK-NEXT: .ascii "a\011b"
// CHECK-NEXT: .ascii "z\000"
// CHECK-LABEL: P$DIRECTIVES_$$_LEAVES_DATA:
// CHECK:      .section .data.n_p$directives_$$_leaves_data
// CHECK-NEXT: .long 7
// CHECK:      .section .text.n_p$directives_$$_leaves_data
// CHECK:      ret
// BAD: directives.pas(47,9) Error: Strings not allowed as constants
program directives;

procedure numbers; assembler; nostackframe;
asm
  .byte 0x1F, 017, 0b101, 1<<4, 256>>4, -16>>60
  .balign 8
  .p2align 3
  .p2align 20
  .word 0xFFFF
  .long 2+3*4
  .quad (2+3)*4
  .ascii "a\tb"
  .asciz "z"
{$ifdef BAD}
  .byte "ab"
{$endif}
end;

procedure leaves_data; assembler; nostackframe;
asm
  .data
  .long 7
end;

begin
end.
