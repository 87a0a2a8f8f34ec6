// Routines written in Intel-syntax assembler and Intel-syntax asm blocks
// inside Pascal routines of qxc386: parameters in their registers and on
// the stack (also of a cdecl routine) named from the block, a local
// variable read and written, record fields through a pointer with the
// field written after the type and after the bracket, globals, an address
// taken with OFFSET and indexed, local labels in a loop, a Pascal label
// reached from a block, the function result through @RESULT, a pointer
// parameter in its register addressed by name, type casts of a register
// to a record and of a field to a word, calls of a
// Pascal routine, a two-character constant, a string copy with its prefix,
// conditions in set and conditional move, data in the code read through
// its label, and x87 arithmetic on double parameters.
// REQUIRES: rtl, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./i386_intel_routines | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./i386_intel_routines | FileCheck --match-full-lines %s
// CHECK:add3 6
// CHECK-NEXT:sum5 5
// CHECK-NEXT:cdsum 42
// CHECK-NEXT:scaled 41
// CHECK-NEXT:fields 123
// CHECK-NEXT:globals 130
// CHECK-NEXT:loop 55
// CHECK-NEXT:label 2 1
// CHECK-NEXT:result 17
// CHECK-NEXT:calls 16713
// CHECK-NEXT:copy 0 15 21
// CHECK-NEXT:greater 1 5
// CHECK-NEXT:data 4660
// CHECK-NEXT:fsum 3.75
// CHECK-NEXT:param 29
// CHECK-NEXT:cast 23
// CHECK-EMPTY:
program i386_intel_routines;
{$asmmode intel}
{$goto on}

type
  TRec = record
    a: LongInt;
    b: LongInt;
    c: Word;
  end;
  PRec = ^TRec;

const
  step = 3;

var
  g: LongInt = 40;
  arr: array[1..4] of LongInt = (10, 20, 30, 40);
  counter: LongInt = 0;
  r: TRec;
  src, dst: array[0..7] of Byte;
  i: LongInt;

function add3(x, y, z: LongInt): LongInt; assembler;
asm
  add eax, edx
  add eax, ecx
end;

function sum5(a, b, c, d, e: LongInt): LongInt; assembler;
asm
  add eax, edx
  add eax, ecx
  add eax, d
  sub eax, e
end;

function cdsum(a, b: LongInt): LongInt; cdecl; assembler;
asm
  mov eax, a
  imul eax, b
end;

function scaled(x: LongInt): LongInt;
var
  t: LongInt;
begin
  t := x;
  asm
    mov eax, t
    shl eax, step
    mov t, eax
  end;
  scaled := t + 1;
end;

function fields(p: PRec): LongInt; assembler;
asm
  mov edx, [eax + TRec.b]
  add edx, [eax].TRec.a
  movzx eax, word ptr [eax + TRec.c]
  add eax, edx
end;

function globals: LongInt; assembler;
asm
  mov eax, g
  add eax, [arr + 8]
  mov ecx, offset arr
  add eax, [ecx + 4*3]
  mov edx, 1
  add eax, [ecx + edx*4]
end;

function loop_sum(n: LongInt): LongInt; assembler;
asm
  mov ecx, eax
  xor eax, eax
@@next:
  add eax, ecx
  dec ecx
  jnz @@next
end;

function via_label(x: LongInt): LongInt;
label
  done;
begin
  via_label := 1;
  asm
    cmp x, 0
    jne done
  end;
  via_label := 2;
done:
end;

function with_result(x: LongInt): LongInt;
begin
  asm
    mov eax, x
    lea eax, [eax + eax*2 + 5]
    mov @result, eax
  end;
end;

procedure bump(v: LongInt);
begin
  counter := counter + v;
end;

procedure call_bump; assembler;
asm
  mov eax, 7
  call bump
  mov eax, 'AB'
  call bump
end;

procedure copy_bytes(s, d: Pointer; n: LongInt); assembler;
asm
  push esi
  push edi
  mov esi, eax
  mov edi, edx
  cld
  rep movsb
  pop edi
  pop esi
end;

function greater(a, b: LongInt): LongInt; assembler;
asm
  xor ecx, ecx
  cmp eax, edx
  setg cl
  mov eax, ecx
  cmovl eax, edx
end;

function data_word: LongInt; assembler;
asm
  jmp @@over
@@data:
  dd 1234h
  db 'xy'
@@over:
  mov eax, dword ptr [@@data]
end;

function fsum(a, b: Double): Double; assembler;
asm
  fld a
  fadd b
end;

function via_param(p: PRec; y: LongInt): LongInt; assembler;
asm
  mov eax, [p + TRec.a]
  add eax, y
end;

function cast(p: PRec): LongInt; assembler;
asm
  mov ecx, eax
  mov eax, TRec(ecx).a
  movzx edx, word(TRec(ecx).c)
  add eax, edx
end;

begin
  writeln('add3 ', add3(1, 2, 3));
  writeln('sum5 ', sum5(1, 2, 3, 4, 5));
  writeln('cdsum ', cdsum(6, 7));
  writeln('scaled ', scaled(5));
  r.a := 100; r.b := 20; r.c := 3;
  writeln('fields ', fields(@r));
  writeln('globals ', globals);
  writeln('loop ', loop_sum(10));
  writeln('label ', via_label(0), ' ', via_label(1));
  writeln('result ', with_result(4));
  call_bump;
  writeln('calls ', counter);
  for i := 0 to 7 do src[i] := i * 3;
  copy_bytes(@src, @dst, 8);
  writeln('copy ', dst[0], ' ', dst[5], ' ', dst[7]);
  writeln('greater ', greater(5, 2), ' ', greater(2, 5));
  writeln('data ', data_word);
  writeln('fsum ', fsum(1.5, 2.25):0:2);
  r.a := 20; r.b := 5; r.c := 3;
  writeln('param ', via_param(@r, 9));
  writeln('cast ', cast(@r));
end.
