// The i386 code of the port, interrupt-flag and segment intrinsics, of
// Prefetch and of Include and Exclude, checked in the assembler text (a
// program here may not touch ports or the interrupt flag): a port number of
// one byte is an immediate, a larger or variable one goes through dx; the
// value to write is loaded into the data register of its size first;
// Prefetch is nothing before the Pentium III, then prefetchnta through an
// address register; a constant element sets or clears its bit by a mask on
// the set's memory (in the set's word for a large set), a variable one by a
// bit instruction, at least 32 bits wide.
// REQUIRES: cpu-i386, statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %qxc -CpPENTIUM2 -Aas -s -al -Fu%{inputs:units} -Fu%{inputs} -FU%t -FE%t %s
// RUN: FileCheck %s --check-prefixes=CHECK,P2 < port_set_intrinsics.s
// RUN: %qxc -CpPENTIUM3 -Aas -s -al -Fu%{inputs:units} -Fu%{inputs} -FU%t -FE%t %s
// RUN: FileCheck %s --check-prefixes=CHECK,P3 < port_set_intrinsics.s
program port_set_intrinsics;

uses x86_intrinsics_decls;

type
  TSmall = set of 0..7;
  TWord = set of 0..31;
  TLarge = set of 0..255;

var
  b: Byte; w: Word; l: LongInt; port: Word; x: LongInt;
  small: TSmall; word32: TWord; large: TLarge;

begin
  // CHECK-LABEL: b := InPortB($60);
  // CHECK: inb $96,%al
  // CHECK-NEXT: movb %al,
  b := InPortB($60);
  // CHECK-LABEL: w := InPortW($3F8);
  // CHECK: movw $1016,%dx
  // CHECK-NEXT: inw %dx,%ax
  w := InPortW($3F8);
  // CHECK-LABEL: l := InPortL(port);
  // CHECK: movw {{.*}},%dx
  // CHECK-NEXT: inl %dx,%eax
  l := InPortL(port);
  // CHECK-LABEL: OutPortL($80, l);
  // CHECK: movl {{.*}}_L,%eax
  // CHECK-NEXT: outl %eax,$128
  OutPortL($80, l);
  // CHECK-LABEL: OutPortB($3F8, b);
  // CHECK: movb {{.*}}_B,%al
  // CHECK-NEXT: movw $1016,%dx
  // CHECK-NEXT: outb %al,%dx
  OutPortB($3F8, b);
  // CHECK-LABEL: OutPortW(port, w);
  // CHECK: outw %ax,%dx
  OutPortW(port, w);
  // CHECK-LABEL: Cli;
  // CHECK-NEXT: cli
  Cli;
  // CHECK-LABEL: Sti;
  // CHECK-NEXT: sti
  Sti;
  // CHECK-LABEL: l := GetCS + GetSS + GetDS + GetES + GetFS + GetGS;
  // CHECK-DAG: movl %cs,
  // CHECK-DAG: movl %ss,
  // CHECK-DAG: movl %ds,
  // CHECK-DAG: movl %es,
  // CHECK-DAG: movl %fs,
  // CHECK-DAG: movl %gs,
  l := GetCS + GetSS + GetDS + GetES + GetFS + GetGS;

  // P2-NOT: prefetch
  // P3-LABEL: Prefetch(large);
  // P3-NEXT: movl ${{.*}}_LARGE,[[ADDRESS:%e[a-z]+]]
  // P3-NEXT: prefetchnta ([[ADDRESS]])
  Prefetch(large);

  // CHECK-LABEL: Include(word32, 5);
  // CHECK-NEXT: orl $32,{{.*}}_WORD32
  Include(word32, 5);
  // CHECK-LABEL: Exclude(word32, 5);
  // CHECK-NEXT: andl $-33,{{.*}}_WORD32
  Exclude(word32, 5);
  // The byte of the set that holds element 77 is the third 32-bit word.
  // CHECK-LABEL: Include(large, 77);
  // CHECK-NEXT: orl $8192,{{.*}}_LARGE+8
  Include(large, 77);
  // CHECK-LABEL: Exclude(large, 77);
  // CHECK-NEXT: andl $-8193,{{.*}}_LARGE+8
  Exclude(large, 77);
  // CHECK-LABEL: Include(small, x);
  // CHECK: btsl [[BIT:%e[a-z]+]],{{.*}}_SMALL
  Include(small, x);
  // CHECK-LABEL: Exclude(large, x);
  // CHECK: btrl {{%e[a-z]+}},{{.*}}_LARGE
  Exclude(large, x);
end.
