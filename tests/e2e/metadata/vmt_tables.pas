// The virtual method tables of a program's classes and objects with the
// tables they point to: a class without published members, messages or
// interfaces has its name, its type information and nil in the other header
// fields; its parent is reached through the parent's indirect symbol; an
// object has the sizes and the parent only; integer handlers are ordered by
// signed number, string handlers by their bytes and then by length; the
// published methods of the class itself and its published fields with the
// table of their classes; every table ends with a nil code pointer.  The
// root class's thirteen virtual methods come first.
// REQUIRES: gas-writer, statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s prog.pas
// RUN: %qxc -Cn -a prog.pas
// RUN: FileCheck %s --input-file=prog.s
program prog;
{$mode objkzr}

type
  TBase = class
    procedure A; virtual;
  end;
  TChild = class(TBase)
    procedure A; override;
    procedure B; virtual;
    procedure M10(var msg); message 10;
    procedure M3(var msg); message 3;
    procedure M7(var msg); message 7;
    procedure Mneg(var msg); message -1;
    procedure Sb(var msg); message 'b';
    procedure Sab(var msg); message 'ab';
    procedure Sa(var msg); message 'a';
  end;
  TObj = object
    x: LongInt;
    procedure V; virtual;
  end;
{$M+}
  TA = class
  end;
  TB = class
  end;
  TPub = class(TBase)
  published
    F1: TA;
    F2: TA;
    F3: TB;
    procedure Go;
  end;
{$M-}
  TPubChild = class(TPub)
  published
    procedure Run;
  end;

procedure TBase.A; begin end;
procedure TChild.A; begin end;
procedure TChild.B; begin end;
procedure TChild.M10(var msg); begin end;
procedure TChild.M3(var msg); begin end;
procedure TChild.M7(var msg); begin end;
procedure TChild.Mneg(var msg); begin end;
procedure TChild.Sb(var msg); begin end;
procedure TChild.Sab(var msg); begin end;
procedure TChild.Sa(var msg); begin end;
procedure TObj.V; begin end;
procedure TPub.Go; begin end;
procedure TPubChild.Run; begin end;

begin
end.

// CHECK-LABEL: VMT_$P$PROG_$$_TBASE:
// CHECK-NEXT: .quad 8,-8
// CHECK-NEXT: .quad VMT_$SYSTEM_$$_TOBJECT$indirect
// CHECK-NEXT: .quad [[BASENAME:.Ld[0-9]+]]
// CHECK-NEXT: .quad 0,0,0
// CHECK-NEXT: .quad RTTI_$P$PROG_$$_TBASE
// CHECK-NEXT: .quad 0,0,0,0
// CHECK-NEXT: .quad SYSTEM$_$TOBJECT_$__$$_DESTROY
// CHECK-COUNT-12: .quad SYSTEM$_$TOBJECT_$__$$_{{[A-Z]+}}
// CHECK-NEXT: .quad P$PROG$_$TBASE_$__$$_A
// CHECK-NEXT: .quad 0
// CHECK-NEXT: .Le

// CHECK-LABEL: VMT_$P$PROG_$$_TCHILD:
// CHECK-NEXT: .quad 8,-8
// CHECK-NEXT: .quad VMT_$P$PROG_$$_TBASE$indirect
// CHECK-NEXT: .quad {{.Ld[0-9]+}}
// CHECK-NEXT: .quad [[INTMSG:.Ld[0-9]+]]
// CHECK-NEXT: .quad 0,0
// CHECK-NEXT: .quad RTTI_$P$PROG_$$_TCHILD
// CHECK-NEXT: .quad 0,0,0
// CHECK-NEXT: .quad [[STRMSG:.Ld[0-9]+]]
// CHECK-NEXT: .quad SYSTEM$_$TOBJECT_$__$$_DESTROY
// CHECK-COUNT-12: .quad SYSTEM$_$TOBJECT_$__$$_{{[A-Z]+}}
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_A
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_B
// CHECK-NEXT: .quad 0
// CHECK-NEXT: .Le

// CHECK-LABEL: VMT_$P$PROG_$$_TOBJ:
// CHECK-NEXT: .quad 16,-16,0
// CHECK-NEXT: .quad P$PROG$_$TOBJ_$__$$_V
// CHECK-NEXT: .quad 0
// CHECK-NEXT: .Le

// The instance holds the table pointer and the three fields.
// CHECK-LABEL: VMT_$P$PROG_$$_TPUB:
// CHECK-NEXT: .quad 32,-32
// CHECK-NEXT: .quad VMT_$P$PROG_$$_TBASE$indirect
// CHECK-NEXT: .quad {{.Ld[0-9]+}}
// CHECK-NEXT: .quad 0
// CHECK-NEXT: .quad [[PUBMETHODS:.Ld[0-9]+]]
// CHECK-NEXT: .quad [[PUBFIELDS:.Ld[0-9]+]]
// CHECK-NEXT: .quad RTTI_$P$PROG_$$_TPUB

// CHECK-LABEL: VMT_$P$PROG_$$_TPUBCHILD:
// CHECK-NEXT: .quad 32,-32
// CHECK-NEXT: .quad VMT_$P$PROG_$$_TPUB$indirect
// CHECK-NEXT: .quad {{.Ld[0-9]+}}
// CHECK-NEXT: .quad 0
// CHECK-NEXT: .quad [[CHILDMETHODS:.Ld[0-9]+]]
// CHECK-NEXT: .quad 0
// CHECK-NEXT: .quad RTTI_$P$PROG_$$_TPUBCHILD

// CHECK-LABEL: Begin asmlist al_const
// CHECK: [[BASENAME]]:
// CHECK-NEXT: .byte 5
// CHECK-NEXT: .ascii "TBase"

// String handlers as "a", "ab", "b", each name a short string of its own.
// CHECK: .ascii "TChild"
// CHECK: [[SA:.Ld[0-9]+]]:
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .ascii "a"
// CHECK: [[SAB:.Ld[0-9]+]]:
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .ascii "ab"
// CHECK: [[SB:.Ld[0-9]+]]:
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .ascii "b"
// CHECK: [[STRMSG]]:
// CHECK-NEXT: .long 3
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .quad [[SA]]
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_SA$formal
// CHECK-NEXT: .quad [[SAB]]
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_SAB$formal
// CHECK-NEXT: .quad [[SB]]
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_SB$formal
// CHECK-NEXT: .Le


// Integer handlers in signed order: -1, 3, 7, 10.
// CHECK: [[INTMSG]]:
// CHECK-NEXT: .long 4
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .long 4294967295
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_MNEG$formal
// CHECK-NEXT: .long 3
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_M3$formal
// CHECK-NEXT: .long 7
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_M7$formal
// CHECK-NEXT: .long 10
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .quad P$PROG$_$TCHILD_$__$$_M10$formal
// CHECK-NEXT: .Le

// CHECK: .ascii "TPub"
// CHECK: [[GONAME:.Ld[0-9]+]]:
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .ascii "Go"
// CHECK: [[PUBMETHODS]]:
// CHECK-NEXT: .long 1
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .quad [[GONAME]]
// CHECK-NEXT: .quad P$PROG$_$TPUB_$__$$_GO
// CHECK-NEXT: .Le

// Two classes for three fields: indexes 1, 1, 2.
// CHECK: [[CLASSES:.Ld[0-9]+]]:
// CHECK-NEXT: .short 2
// CHECK-NEXT: .byte 0,0,0,0,0,0
// CHECK-NEXT: .quad VMT_$P$PROG_$$_TA$indirect
// CHECK-NEXT: .quad VMT_$P$PROG_$$_TB$indirect
// CHECK-NEXT: .Le
// CHECK: [[PUBFIELDS]]:
// CHECK-NEXT: .short 3
// CHECK-NEXT: .byte 0,0,0,0,0,0
// CHECK-NEXT: .quad [[CLASSES]]
// CHECK-NEXT: .quad 8
// CHECK-NEXT: .short 1
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .ascii "F1"
// CHECK-NEXT: .byte 0,0,0
// CHECK-NEXT: .quad 16
// CHECK-NEXT: .short 1
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .ascii "F2"
// CHECK-NEXT: .byte 0,0,0
// CHECK-NEXT: .quad 24
// CHECK-NEXT: .short 2
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .ascii "F3"

// The child lists only its own published method.
// CHECK: [[CHILDMETHODS]]:
// CHECK-NEXT: .long 1
// CHECK-NEXT: .byte 0,0,0,0
// CHECK-NEXT: .quad {{.Ld[0-9]+}}
// CHECK-NEXT: .quad P$PROG$_$TPUBCHILD_$__$$_RUN
// CHECK-NEXT: .Le
