// Every addressing mode, shifted and extended operands, conditions and
// branches to local labels, read from an asm block, disassemble to the same
// instructions as the assembler gives for the same text.
// REQUIRES: rtl, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %{tool_prefix}objdump -d --no-show-raw-insn addressing_modes.o | sed -n '/<P\$ADDRESSING_MODES_\$\$_MODES>:/,/ret/p' | sed -n 's/^ *[0-9a-f]*:\s*//p' | sed 's/\s*\/\/.*//; s/[0-9a-f]* <[^>]*>$//' > block.txt
// RUN: %{tool_prefix}as -o modes.o %{inputs}/modes.s
// RUN: %{tool_prefix}objdump -d --no-show-raw-insn modes.o | sed -n '/<modes>:/,/ret/p' | sed -n 's/^ *[0-9a-f]*:\s*//p' | sed 's/\s*\/\/.*//; s/[0-9a-f]* <[^>]*>$//' > reference.txt
// RUN: test -s reference.txt && diff reference.txt block.txt
program addressing_modes;

procedure modes; assembler; nostackframe;
asm
  ldr x0, [x1]
  ldr x0, [x1, #16]
  ldr x0, [x1, #16]!
  ldr x0, [x1], #16
  ldr x0, [x1, x2]
  ldr x0, [x1, x2, lsl #3]
  ldr w0, [x1, x2, lsl #2]
  ldr w0, [x1, w2, uxtw #2]
  ldrb w0, [x1, #3]
  ldrsb x0, [x1]
  ldrh w0, [x1, #2]
  ldrsw x0, [sp, #8]
  str w0, [x1, #-4]!
  stp x29, x30, [sp, #-16]!
  ldp x29, x30, [sp], #16
  add x0, x1, x2, lsl #4
  sub w0, w1, w2, lsr #1
  adds x0, x1, w2, sxtw #2
  cmp x0, x1, asr #3
  and x0, x1, #0xff
  movz x0, #1, lsl #16
  movk x0, #2, lsl #32
  csel x0, x1, x2, ne
  csinc w0, w1, w2, lt
  cset x0, eq
  tbz x0, #3, .Lout
  cbnz w1, .Lout
  b.ge .Lout
.Lout:
  ret
end;

begin
  modes;
end.
