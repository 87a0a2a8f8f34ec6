// Routines written in assembler and asm blocks inside Pascal routines:
// parameters in their registers, a global through its page and page
// offset, local labels in a loop, shifted and extended operands, a
// conditional select, a field of a record parameter, a local variable and
// the function result named from the block, and a Pascal label reached
// from the block.
// REQUIRES: rtl, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./assembler_routines | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./assembler_routines | FileCheck --match-full-lines %s
// CHECK:sum 6
// CHECK-NEXT:shift 17 -3
// CHECK-NEXT:extend 4294967306
// CHECK-NEXT:global 40 41
// CHECK-NEXT:loop 55 0
// CHECK-NEXT:select 9 12
// CHECK-NEXT:field 77 -5
// CHECK-NEXT:local 246
// CHECK-NEXT:label 1
// CHECK-NEXT:data 4660
// CHECK-EMPTY:
program assembler_routines;
{$goto on}

type
  TRec = record
    a: Int64;
    b: LongInt;
    c: LongInt;
  end;

const
  step = 3;

var
  g: Int64 = 40;

function add3(x, y, z: Int64): Int64; assembler; nostackframe;
asm
  add x0, x0, x1
  add x0, x0, x2
end;

function shifted(x, y: Int64): Int64; assembler; nostackframe;
asm
  add x0, x0, x1, lsl #step
end;

function arith_shift(x: Int64): Int64; assembler; nostackframe;
asm
  mov x1, #0
  sub x0, x1, x0, asr #2
end;

function extended(x: Int64; w: LongWord): Int64; assembler; nostackframe;
asm
  add x0, x0, w1, uxtw
end;

function load_global: Int64; assembler; nostackframe;
asm
  adrp x1, g@PAGE
  ldr x0, [x1, g@PAGEOFF]
end;

procedure bump_global; assembler; nostackframe;
asm
  adrp x1, g@PAGE
  add x1, x1, g@PAGEOFF
  ldr x0, [x1]
  add x0, x0, #1
  str x0, [x1]
end;

function triangle(n: Int64): Int64; assembler; nostackframe;
asm
  mov x1, #0
.Lagain:
  cbz x0, .Ldone
  add x1, x1, x0
  sub x0, x0, #1
  b .Lagain
.Ldone:
  mov x0, x1
end;

function select_max(a, b: Int64): Int64; assembler; nostackframe;
asm
  cmp x0, x1
  csel x0, x0, x1, gt
end;

function field_b(const r: TRec): Int64;
begin
  asm
    ldr w0, r.b
    sxtw x0, w0
    str x0, __result
  end;
end;

function field_c(const r: TRec): Int64;
begin
  asm
    ldrsw x0, r.c
    str x0, __result
  end;
end;

function through_local(x: Int64): Int64;
var
  twice: Int64;
begin
  asm
    ldr x0, x
    add x0, x0, x0
    str x0, twice
  end;
  through_local := twice + 2 * step - 6 + 0 * x;
end;

function to_label(x: Int64): Int64;
label
  skip;
begin
  to_label := 0;
  asm
    cbz x0, skip
  end;
  to_label := 1;
skip:
end;

function table_entry: Int64; assembler; nostackframe;
asm
  adr x1, .Ltable
  ldrh w0, [x1, #2]
  b .Lend
.Ltable:
  .word 0x1111, 0x1234
  .balign 4
.Lend:
end;

var
  r: TRec;
begin
  r.a := 1;
  r.b := 77;
  r.c := -5;
  writeln('sum ', add3(1, 2, 3));
  writeln('shift ', shifted(1, 2), ' ', arith_shift(12));
  writeln('extend ', extended(10, $FFFFFFFF) + 1);
  write('global ', load_global);
  bump_global;
  writeln(' ', load_global);
  writeln('loop ', triangle(10), ' ', triangle(0));
  writeln('select ', select_max(3, 9), ' ', select_max(12, 5));
  writeln('field ', field_b(r), ' ', field_c(r));
  writeln('local ', through_local(123));
  writeln('label ', to_label(5) + to_label(0));
  writeln('data ', table_entry);
end.
