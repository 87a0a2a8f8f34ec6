// Routines of qxcppc64 written in assembler and asm blocks inside Pascal
// routines: parameters in their registers and by name, local labels in a
// counted loop, branches on a condition field with hints, on a condition
// bit, on the link register and in the explicit BO and BI form, a global
// built from the four pieces of its address, fields of a record parameter,
// a local variable, a parameter and the function result named from a
// block, and a Pascal label reached from a block.
// REQUIRES: rtl, cpu-powerpc64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./powerpc64_routines | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./powerpc64_routines | FileCheck --match-full-lines %s
// CHECK:sum 6
// CHECK-NEXT:second 9
// CHECK-NEXT:triangle 55 0
// CHECK-NEXT:larger 9 12
// CHECK-NEXT:smaller 3 -5
// CHECK-NEXT:zero 0 3
// CHECK-NEXT:explicit 1 2
// CHECK-NEXT:global 42 42
// CHECK-NEXT:field 82
// CHECK-NEXT:local 246
// CHECK-NEXT:result 105
// CHECK-NEXT:label 1
// CHECK-EMPTY:
program powerpc64_routines;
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
  rec: TRec;

function add3(x, y, z: Int64): Int64; assembler; nostackframe;
asm
  add r3, r3, r4
  add r3, r3, r5
end;

function second(x, y: Int64): Int64; assembler; nostackframe;
asm
  mr r3, y
end;

function triangle(n: Int64): Int64; assembler; nostackframe;
asm
  li r4, 0
  cmpdi n, 0
  beq- .Ldone
  mtctr r3
.Lagain:
  add r4, r4, r3
  addi r3, r3, -1
  bdnz+ .Lagain
.Ldone:
  mr r3, r4
end;

function larger(a, b: Int64): Int64; assembler; nostackframe;
asm
  cmpd cr6, r3, r4
  bt cr6*4+gt, .Lfirst
  mr r3, r4
.Lfirst:
end;

function smaller(a, b: Int64): Int64; assembler; nostackframe;
asm
  cmpd cr1, r3, r4
  blt+ cr1, .Lkeep
  mr r3, r4
.Lkeep:
end;

function zero_or_step(a: Int64): Int64; assembler; nostackframe;
asm
  cmpdi a, 0
  beqlr
  li r3, step
end;

function explicit(a: Int64): Int64; assembler; nostackframe;
asm
  cmpdi cr7, r3, 10
  bc 12, 29, .Lgreater
  li r3, 1
  blr
.Lgreater:
  li r3, 2
end;

function global_plus(d: Int64): Int64; assembler; nostackframe;
asm
  lis r9, g@highest
  ori r9, r9, g@higher
  rldicr r9, r9, 32, 31
  oris r9, r9, g@h
  ori r9, r9, g@l
  ld r4, 0(r9)
  add r3, r3, r4
  std r3, 0(r9)
end;

function field(const r: TRec): Int64; assembler; nostackframe;
asm
  lwa r4, TRec.b(r3)
  lwa r5, TRec.c(r3)
  sub r3, r4, r5
end;

function doubled_local(a: Int64): Int64; assembler;
var
  v: Int64;
asm
  std r3, v
  ld r4, v
  add r3, r4, r4
end;

function result_of_block(a: Int64): Int64;
begin
  asm
    ld r3, a
    addi r3, r3, 100
    std r3, __result
  end;
end;

function reach_label(a: Int64): Int64;
label
  over;
begin
  reach_label := 0;
  asm
    cmpdi r3, 0
    b over
  end;
  reach_label := 5;
over:
  reach_label := reach_label + 1;
end;

begin
  rec.b := 77;
  rec.c := -5;
  writeln('sum ', add3(1, 2, 3));
  writeln('second ', second(4, 9));
  writeln('triangle ', triangle(10), ' ', triangle(0));
  writeln('larger ', larger(3, 9), ' ', larger(12, -5));
  writeln('smaller ', smaller(3, 9), ' ', smaller(12, -5));
  writeln('zero ', zero_or_step(0), ' ', zero_or_step(8));
  writeln('explicit ', explicit(4), ' ', explicit(11));
  writeln('global ', global_plus(2), ' ', g);
  writeln('field ', field(rec));
  writeln('local ', doubled_local(123));
  writeln('result ', result_of_block(5));
  writeln('label ', reach_label(1));
end.
