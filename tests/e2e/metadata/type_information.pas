// A program's types get type information only when something needs it: a
// record with a managed field gets its initialisation table, once however
// often its values are initialised, finalised or copied, even though it
// refers to itself through a pointer; its full table, the pointer's and
// those of types nothing uses are not written.  The string type's table,
// which the system unit declares, is only referred to, through its
// indirect symbol.
// REQUIRES: gas-writer, statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s prog.pas
// RUN: %qxc -Cn -a prog.pas
// RUN: FileCheck %s --input-file=prog.s --implicit-check-not='.globl RTTI_' \
// RUN:   --implicit-check-not='INIT_$P$PROG_$$_TUNUSED' --implicit-check-not='.globl INIT_$SYSTEM'
// CHECK: .globl INIT_$P$PROG_$$_TNODE
// CHECK-NOT: .globl INIT_$P$PROG_$$_TNODE{{$}}
// CHECK: .quad RTTI_$SYSTEM_$$_ANSISTRING$indirect
// CHECK-NOT: .globl INIT_$P$PROG_$$_TNODE{{$}}
// CHECK: .globl INIT_$P$PROG_$$_TNODE$indirect
// CHECK-NOT: .globl INIT_$P$PROG_$$_TNODE{{$}}
program prog;

type
  PNode = ^TNode;
  TNode = record
    name: AnsiString;
    next: PNode;
  end;
  TUnused = record
    count: LongInt;
  end;
  TColor = (Red, Green);

var
  a, b: TNode;

begin
  a.name := 'x';
  b := a;
end.
