// Routines of qxc386 written in AT&T assembler and asm blocks inside Pascal
// routines: parameters in their registers and by name on the stack, a
// constant and a global by name, a local label in a counted loop, fields of
// a record through a register, a local variable and the function result
// named from a block, Pascal routines called from a block, a 64-bit and a
// floating-point result, a string move with its prefix, a locked
// exchange-and-add, conditions in sets, moves and jumps, a Pascal label
// reached from a block, the high bound and the first element of an open
// array, and a field of the object a method works on.
// REQUIRES: rtl, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./i386_att_routines | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./i386_att_routines | FileCheck --match-full-lines %s
// CHECK:sum 6
// CHECK-NEXT:stack 90
// CHECK-NEXT:triangle 98
// CHECK-NEXT:fields 77
// CHECK-NEXT:local 246
// CHECK-NEXT:called 41
// CHECK-NEXT:wide 4294967303
// CHECK-NEXT:scaled 5.50
// CHECK-NEXT:copied 0 11 22 33
// CHECK-NEXT:fetch 0 5 7
// CHECK-NEXT:compare 4 3
// CHECK-NEXT:label 1
// CHECK-NEXT:open 3 9
// CHECK-NEXT:self 31
// CHECK-EMPTY:
program i386_att_routines;
{$goto on}

type
  TRec = record
    a: LongInt;
    b: Word;
    c: LongInt;
  end;
  PRec = ^TRec;
  TCounter = object
    v: LongInt;
    function get: LongInt;
  end;

const
  step = 3;

var
  g: LongInt = 40;
  counter: LongInt = 0;
  seen: LongInt = 0;

procedure note(x: LongInt);
begin
  seen := seen + x;
end;

// Parameters in eax, edx and ecx.
function add3(x, y, z: LongInt): LongInt; assembler; nostackframe;
asm
  addl %edx, %eax
  addl %ecx, %eax
end;

// Parameters on the stack, by name, in a routine with a frame.
function sub5(a, b, c, d, e: LongInt): LongInt; cdecl; assembler;
asm
  movl a, %eax
  subl b, %eax
  subl c, %eax
  subl d, %eax
  subl e, %eax
end;

// A constant and a global by name, a local label in a counted loop.
function triangle(n: LongInt): LongInt; assembler; nostackframe;
asm
  movl %eax, %ecx
  xorl %eax, %eax
.Lagain:
  addl %ecx, %eax
  decl %ecx
  jnz .Lagain
  addl $step, %eax
  addl g, %eax
end;

// Fields of a record through a pointer in a register.
function fields(p: PRec): LongInt; assembler; nostackframe;
asm
  movl TRec.c(%eax), %edx
  movzwl TRec.b(%eax), %ecx
  movl TRec.a(%eax), %eax
  addl %edx, %eax
  subl %ecx, %eax
end;

// A local variable and the result named from a block.
function local_twice(x: LongInt): LongInt;
var
  l: LongInt;
begin
  asm
    movl x, %eax
    movl %eax, l
    shll $1, l
    movl l, %eax
    movl %eax, __result
  end;
end;

// Pascal routines called from a block.
procedure call_note(x: LongInt); assembler;
asm
  pushl %eax
  call note
  popl %eax
  addl $1, %eax
  call note
end;

// A 64-bit result in edx:eax.
function wide(x: LongInt): Int64; assembler; nostackframe;
asm
  movl %eax, %edx
  movl $7, %eax
end;

// A floating-point parameter and result on the x87 stack.
function scaled(x: Double): Double; assembler;
asm
  fldl x
  fadd %st(0), %st
  fld1
  faddp %st, %st(1)
end;

// The string move of the library, with its prefix.
procedure copy_longs(src, dst: Pointer; n: LongInt); assembler;
asm
  pushl %esi
  pushl %edi
  movl %eax, %esi
  movl %edx, %edi
  cld
  rep movsl
  popl %edi
  popl %esi
end;

// A locked exchange-and-add on a global; the old value is the result.
function fetch_add(v: LongInt): LongInt; assembler; nostackframe;
asm
  lock xaddl %eax, counter
end;

// Conditions: set, conditional move and conditional jump.
function compare(x, y: LongInt): LongInt; assembler; nostackframe;
asm
  cmpl %edx, %eax
  setl %cl
  movzbl %cl, %ecx
  cmovgl %edx, %eax
  jge .Ldone
  addl %ecx, %eax
.Ldone:
end;

// A Pascal label reached from a block.
function jumps: LongInt;
label
  skip;
begin
  jumps := 1;
  asm
    jmp skip
  end;
  jumps := 2;
skip:
end;

function top(const a: array of LongInt): LongInt; assembler;
asm
  movl __HIGH(a), %eax
end;

function first(const a: array of LongInt): LongInt; assembler;
asm
  movl a, %eax
  movl (%eax), %eax
end;

function TCounter.get: LongInt; assembler;
asm
  movl __SELF, %eax
  movl TCounter.v(%eax), %eax
end;

var
  r: TRec;
  c: TCounter;
  src, dst: array[0..3] of LongInt;
  i: LongInt;

begin
  writeln('sum ', add3(1, 2, 3));
  writeln('stack ', sub5(100, 1, 2, 3, 4));
  writeln('triangle ', triangle(10));
  r.a := 10;
  r.b := 3;
  r.c := 70;
  writeln('fields ', fields(@r));
  writeln('local ', local_twice(123));
  call_note(20);
  writeln('called ', seen);
  writeln('wide ', wide(1));
  writeln('scaled ', scaled(2.25):0:2);
  for i := 0 to 3 do
    src[i] := i * 11;
  copy_longs(@src, @dst, 4);
  writeln('copied ', dst[0], ' ', dst[1], ' ', dst[2], ' ', dst[3]);
  writeln('fetch ', fetch_add(5), ' ', fetch_add(2), ' ', counter);
  writeln('compare ', compare(3, 9), ' ', compare(9, 3));
  writeln('label ', jumps);
  writeln('open ', top([1, 2, 3, 4]), ' ', first([9, 8]));
  c.v := 31;
  writeln('self ', c.get);
end.
