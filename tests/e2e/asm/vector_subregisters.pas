// Loads and stores through the byte, half, single, double and quad views of
// the vector registers, in routines written in assembler: each copies its
// width from one buffer to the other and leaves the bytes behind alone. An
// offset that the scaled form cannot hold is a message, not a crash.
// REQUIRES: rtl, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./vector_subregisters | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./vector_subregisters | FileCheck --match-full-lines %s
// RUN: sed 's/#16\]/#8]/' %s > misaligned.pas
// RUN: not %rtl_qxc -FU%t -FE%t misaligned.pas 2>&1 | FileCheck --check-prefix=BAD %s
// CHECK:1 1 0
// CHECK-NEXT:2 2 0
// CHECK-NEXT:4 4 0
// CHECK-NEXT:8 8 0
// CHECK-NEXT:16 16 0
// CHECK-NEXT:offset 16
// CHECK-EMPTY:
// BAD: misaligned.pas({{[0-9]+}},{{[0-9]+}}) Error: Invalid reference syntax
program vector_subregisters;

type
  TBuffer = array[0..31] of Byte;

procedure copy1(src, dst: Pointer); assembler; nostackframe;
asm
  ldr b0, [x0]
  str b0, [x1]
end;

procedure copy2(src, dst: Pointer); assembler; nostackframe;
asm
  ldr h1, [x0]
  str h1, [x1]
end;

procedure copy4(src, dst: Pointer); assembler; nostackframe;
asm
  ldr s2, [x0]
  str s2, [x1]
end;

procedure copy8(src, dst: Pointer); assembler; nostackframe;
asm
  ldr d3, [x0]
  str d3, [x1]
end;

procedure copy16(src, dst: Pointer); assembler; nostackframe;
asm
  ldr q4, [x0]
  str q4, [x1]
end;

// The second quad of the source into the second quad of the destination.
procedure copy_upper16(src, dst: Pointer); assembler; nostackframe;
asm
  ldr q5, [x0, #16]
  str q5, [x1, #16]
end;

var
  src, dst: TBuffer;

procedure check(width: LongInt);
var
  i, same, touched: LongInt;
begin
  same := 0;
  touched := 0;
  for i := 0 to 31 do
    if i < width then begin
      if dst[i] = src[i] then Inc(same);
    end else if dst[i] <> 0 then
      Inc(touched);
  WriteLn(width, ' ', same, ' ', touched);
end;

procedure reset;
var
  i: LongInt;
begin
  for i := 0 to 31 do begin
    src[i] := i + 1;
    dst[i] := 0;
  end;
end;

var
  i, same: LongInt;
begin
  reset; copy1(@src, @dst); check(1);
  reset; copy2(@src, @dst); check(2);
  reset; copy4(@src, @dst); check(4);
  reset; copy8(@src, @dst); check(8);
  reset; copy16(@src, @dst); check(16);
  reset; copy_upper16(@src, @dst);
  same := 0;
  for i := 16 to 31 do
    if dst[i] = src[i] then Inc(same);
  WriteLn('offset ', same);
end.
