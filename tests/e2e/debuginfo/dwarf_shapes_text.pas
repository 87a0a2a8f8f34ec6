// The assembler text of the structured descriptions (version 2) and of the
// call-frame section.  An open array parameter is reached through its
// address and is an array over a subrange with a lower bound and a stride
// but no upper bound; a routine with a nested one keeps its variable at
// x29, where the nested routine, given the parent's frame, finds it; a set
// is a set type of 4 bytes over the subrange 0..2 of its enumeration; the
// fields of a record's variants overlap; a class is a pointer to its class
// entry, which inherits from TObject at offset 0, holds its field after
// the table pointer and its virtual method with the slot expression (the
// table, plus the slot's offset) and the artificial "this".  The frame
// section starts with its common entry and describes each routine's frame
// record with factored offsets (x29 at -16 is 2, x30 at -8 is 1).
// REQUIRES: rtl, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s .
// RUN: %rtl_qxc -a -gw2 dwarf_shapes_text.pas && %run ./dwarf_shapes_text | FileCheck --check-prefix=OUT %s
// RUN: %{unoptimised} FileCheck --input-file=dwarf_shapes_text.s %s
program dwarf_shapes_text;
{$mode objkzr}
type
  TColor = (red, green, blue);
  TColors = set of TColor;
  TShape = record
    case round: Boolean of
      true: (radius: Double);
      false: (width, height: LongInt);
  end;
  TCounter = class
    count: LongInt;
    procedure add(n: LongInt); virtual;
  end;

procedure TCounter.add(n: LongInt);
begin
  count := count + n;
end;

function sum(const values: array of LongInt): LongInt;
var
  i: LongInt;
begin
  sum := 0;
  for i := 0 to high(values) do
    sum := sum + values[i];
end;

procedure outer;
var
  depth: LongInt;
  procedure inner;
  begin
    depth := depth + 1;
  end;
begin
  depth := 0;
  inner;
  writeln(depth);
end;

var
  colors: TColors;
  shape: TShape;
  counter: TCounter;
begin
  colors := [green];
  shape.round := true;
  shape.radius := 1.5;
  counter := TCounter.create;
  counter.add(sum([1, 2]));
  outer;
  writeln(counter.count, ' ', green in colors, ' ', shape.height <> 0);
end.

// OUT: 1
// OUT-NEXT: 3 TRUE TRUE

// The common entry: its length, the identifier, version 1, no
// augmentation, code and data alignment factors, the return address
// column x30 and the frame address sp + 0, padded to 8 bytes.
// CHECK-LABEL: Begin asmlist al_dwarf_frame
// CHECK: .section .debug_frame
// CHECK-NEXT: [[CIE:.Lc[0-9]+]]:
// CHECK-NEXT: .long [[CIEEND:.Lc[0-9]+]]-[[CIESTART:.Lc[0-9]+]]
// CHECK-NEXT: [[CIESTART]]:
// CHECK-NEXT: .long 4294967295
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .uleb128 1
// CHECK-NEXT: .sleb128 -8
// CHECK-NEXT: .byte 30
// CHECK-NEXT: .byte 12
// CHECK-NEXT: .uleb128 31
// CHECK-NEXT: .uleb128 0
// CHECK-NEXT: .balign 8,0
// CHECK-NEXT: [[CIEEND]]:
// The first routine's entry: the common entry's offset in 32 bits, the
// start address and the range in 64; then each event after a 4-byte
// advance: the frame address 16 above sp, x29 and x30 saved, x29 the
// frame register.
// CHECK-NEXT: .long [[FDEEND:.Lc[0-9]+]]-[[FDESTART:.Lc[0-9]+]]
// CHECK-NEXT: [[FDESTART]]:
// CHECK-NEXT: .long [[CIE]]
// CHECK-NEXT: .quad [[BEGIN:.Lc[0-9]+]]
// CHECK-NEXT: .quad [[END:.Lc[0-9]+]]-[[BEGIN]]
// CHECK-NEXT: .byte 4
// CHECK-NEXT: .long [[AT1:.Lc[0-9]+]]-[[BEGIN]]
// CHECK-NEXT: .byte 14
// CHECK-NEXT: .uleb128 16
// CHECK-NEXT: .byte 4
// CHECK-NEXT: .long [[AT2:.Lc[0-9]+]]-[[AT1]]
// CHECK-NEXT: .byte 5
// CHECK-NEXT: .uleb128 29
// CHECK-NEXT: .uleb128 2
// CHECK-NEXT: .byte 4
// CHECK-NEXT: .long [[AT3:.Lc[0-9]+]]-[[AT2]]
// CHECK-NEXT: .byte 5
// CHECK-NEXT: .uleb128 30
// CHECK-NEXT: .uleb128 1
// CHECK-NEXT: .byte 4
// CHECK-NEXT: .long {{.Lc[0-9]+}}-[[AT3]]
// CHECK-NEXT: .byte 13
// CHECK-NEXT: .uleb128 29
// After the epilogue: sp the frame register at offset 0, x29 and x30
// restored; the entry padded and closed.
// CHECK: .byte 13
// CHECK-NEXT: .uleb128 31
// CHECK-NEXT: .byte 4
// CHECK-NEXT: .long {{.*}}
// CHECK-NEXT: .byte 14
// CHECK-NEXT: .uleb128 0
// CHECK-NEXT: .byte 4
// CHECK-NEXT: .long {{.*}}
// CHECK-NEXT: .byte 6
// CHECK-NEXT: .uleb128 29
// CHECK-NEXT: .byte 4
// CHECK-NEXT: .long {{.*}}
// CHECK-NEXT: .byte 6
// CHECK-NEXT: .uleb128 30
// CHECK-NEXT: .balign 8,0
// CHECK-NEXT: [[FDEEND]]:

// The open array parameter: its address at sp + 0, dereferenced.
// CHECK-LABEL: Begin asmlist al_dwarf_info
// CHECK: // Procdef sum(const {Open} Array Of LongInt;<const Int64>):LongInt;
// CHECK: // Symbol VALUES
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "VALUES\000"
// CHECK-NEXT: .byte 3
// CHECK-NEXT: .byte 143
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .byte 6
// CHECK-NEXT: .quad [[OPEN:.Ld[0-9]+]]
// CHECK: // Definition {Open} Array Of LongInt
// CHECK-NEXT: [[OPEN]]:
// CHECK-NEXT: .uleb128 [[ARRAY:[0-9]+]]
// CHECK-NEXT: .quad [[LONGINT:.Ld[0-9]+]]
// CHECK-NEXT: .uleb128 [[OPENRANGE:[0-9]+]]
// CHECK-NEXT: .sleb128 0
// CHECK-NEXT: .uleb128 4
// CHECK-NEXT: .quad {{.Ld[0-9]+}}
// CHECK-NEXT: .byte 0
// The parent's variable at x29 - 32 (DW_OP_breg29); the nested routine's
// hidden parameter is the parent's frame.
// CHECK: // Procdef outer;
// CHECK: // Symbol DEPTH
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "DEPTH\000"
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 141
// CHECK-NEXT: .byte 96
// CHECK: // Procdef inner(<^untyped>) is nested;
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "INNER\000"
// CHECK: // Symbol parentfp
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "parentfp\000"
// CHECK: // Definition LongInt
// CHECK-NEXT: [[LONGINT]]:
// CHECK: // Definition TColor
// CHECK-NEXT: [[COLOR:.Ld[0-9]+]]:
// A set of 4 bytes over 0..2 of TColor.
// CHECK: // Definition TColors
// CHECK-NEXT: {{.Ld[0-9]+}}:
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "TCOLORS\000"
// CHECK-NEXT: .quad [[SET:.Ld[0-9]+]]
// CHECK-NEXT: [[SET]]:
// CHECK-NEXT: .uleb128 [[SETCODE:[0-9]+]]
// CHECK-NEXT: .ascii "TCOLORS\000"
// CHECK-NEXT: .short 4
// CHECK-NEXT: .quad [[SETRANGE:.Ld[0-9]+]]
// CHECK-NEXT: [[SETRANGE]]:
// CHECK-NEXT: .uleb128 [[RANGE:[0-9]+]]
// CHECK-NEXT: .sleb128 0
// CHECK-NEXT: .sleb128 2
// CHECK-NEXT: .quad [[COLOR]]
// The variant fields share offset 8, after the tag at 0.
// CHECK: // Definition TShape
// CHECK-NEXT: {{.Ld[0-9]+}}:
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "TSHAPE\000"
// CHECK-NEXT: .quad [[SHAPE:.Ld[0-9]+]]
// CHECK-NEXT: [[SHAPE]]:
// CHECK-NEXT: .uleb128 [[RECORD:[0-9]+]]
// CHECK-NEXT: .ascii "TSHAPE\000"
// CHECK-NEXT: .uleb128 16
// CHECK-NEXT: .uleb128 [[MEMBER:[0-9]+]]
// CHECK-NEXT: .ascii "ROUND\000"
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 35
// CHECK-NEXT: .uleb128 0
// CHECK: .ascii "RADIUS\000"
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 35
// CHECK-NEXT: .uleb128 8
// CHECK: .ascii "WIDTH\000"
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 35
// CHECK-NEXT: .uleb128 8
// CHECK: .ascii "HEIGHT\000"
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 35
// CHECK-NEXT: .uleb128 12
// CHECK-NEXT: .quad [[LONGINT]]
// CHECK-NEXT: .byte 0
// The class: typedef, pointer, class entry.
// CHECK: // Definition TCounter
// CHECK-NEXT: [[COUNTER:.Ld[0-9]+]]:
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "TCOUNTER\000"
// CHECK-NEXT: .quad [[POINTER:.Ld[0-9]+]]
// CHECK-NEXT: [[POINTER]]:
// CHECK-NEXT: .uleb128 [[POINTERCODE:[0-9]+]]
// CHECK-NEXT: .quad [[CLASS:.Ld[0-9]+]]
// CHECK-NEXT: [[CLASS]]:
// CHECK-NEXT: .uleb128 [[CLASSCODE:[0-9]+]]
// CHECK-NEXT: .ascii "TCOUNTER\000"
// CHECK-NEXT: .uleb128 16
// CHECK-NEXT: .uleb128 [[INHERIT:[0-9]+]]
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 35
// CHECK-NEXT: .uleb128 0
// CHECK-NEXT: .quad {{.Ld[0-9]+}}
// CHECK-NEXT: .uleb128 [[MEMBER]]
// CHECK-NEXT: .ascii "COUNT\000"
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 35
// CHECK-NEXT: .uleb128 8
// CHECK-NEXT: .quad [[LONGINT]]
// CHECK-NEXT: // Procdef add(<TCounter>;LongInt);
// CHECK-NEXT: .uleb128 [[METHOD:[0-9]+]]
// CHECK-NEXT: .ascii "ADD\000"
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .byte 5
// CHECK-NEXT: .byte 6
// CHECK-NEXT: .byte 16
// CHECK-NEXT: .uleb128 200
// CHECK-NEXT: .byte 34
// CHECK-NEXT: .quad P$DWARF_SHAPES_TEXT$_$TCOUNTER_$__$$_ADD$LONGINT
// CHECK-NEXT: .quad {{.Lt[0-9]+}}
// CHECK-NEXT: // Symbol this
// CHECK-NEXT: .uleb128 {{[0-9]+}}
// CHECK-NEXT: .ascii "this\000"
// CHECK-NEXT: .byte 2
// CHECK-NEXT: .byte 143
// CHECK-NEXT: .byte {{[0-9]+}}
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .quad [[COUNTER]]

// The abbreviations of these entries, in the order of their codes: the
// array (tag 1, children, type), the open subrange (tag 33: lower bound
// sdata, stride udata, type, no upper bound), the set (tag 32: name,
// byte size data2, type), the set's subrange (both bounds), the record
// (tag 19), a member (tag 13: name, location block1, type), the pointer,
// the class (tag 2), the inheritance (tag 28: accessibility data1,
// location, type) and the virtual method (tag 46: virtuality data1 and
// the slot as a block1).
// CHECK-LABEL: Begin asmlist al_dwarf_abbrev
// CHECK: // Abbrev [[ARRAY]]
// CHECK-NEXT: .uleb128 [[ARRAY]]
// CHECK-NEXT: .uleb128 1
// CHECK-NEXT: .byte 1
// CHECK-NEXT: .uleb128 73
// CHECK-NEXT: .uleb128 16
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .byte 0
// CHECK-NEXT: // Abbrev [[OPENRANGE]]
// CHECK-NEXT: .uleb128 [[OPENRANGE]]
// CHECK-NEXT: .uleb128 33
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .uleb128 34
// CHECK-NEXT: .uleb128 13
// CHECK-NEXT: .uleb128 81
// CHECK-NEXT: .uleb128 15
// CHECK-NEXT: .uleb128 73
// CHECK-NEXT: .uleb128 16
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .byte 0
// CHECK: // Abbrev [[SETCODE]]
// CHECK-NEXT: .uleb128 [[SETCODE]]
// CHECK-NEXT: .uleb128 32
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .uleb128 3
// CHECK-NEXT: .uleb128 8
// CHECK-NEXT: .uleb128 11
// CHECK-NEXT: .uleb128 5
// CHECK-NEXT: .uleb128 73
// CHECK-NEXT: .uleb128 16
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .byte 0
// CHECK-NEXT: // Abbrev [[RANGE]]
// CHECK-NEXT: .uleb128 [[RANGE]]
// CHECK-NEXT: .uleb128 33
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .uleb128 34
// CHECK-NEXT: .uleb128 13
// CHECK-NEXT: .uleb128 47
// CHECK-NEXT: .uleb128 13
// CHECK: // Abbrev [[RECORD]]
// CHECK-NEXT: .uleb128 [[RECORD]]
// CHECK-NEXT: .uleb128 19
// CHECK-NEXT: .byte 1
// CHECK: // Abbrev [[MEMBER]]
// CHECK-NEXT: .uleb128 [[MEMBER]]
// CHECK-NEXT: .uleb128 13
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .uleb128 3
// CHECK-NEXT: .uleb128 8
// CHECK-NEXT: .uleb128 56
// CHECK-NEXT: .uleb128 10
// CHECK-NEXT: .uleb128 73
// CHECK-NEXT: .uleb128 16
// CHECK: // Abbrev [[POINTERCODE]]
// CHECK-NEXT: .uleb128 [[POINTERCODE]]
// CHECK-NEXT: .uleb128 15
// CHECK: // Abbrev [[CLASSCODE]]
// CHECK-NEXT: .uleb128 [[CLASSCODE]]
// CHECK-NEXT: .uleb128 2
// CHECK-NEXT: .byte 1
// CHECK: // Abbrev [[INHERIT]]
// CHECK-NEXT: .uleb128 [[INHERIT]]
// CHECK-NEXT: .uleb128 28
// CHECK-NEXT: .byte 0
// CHECK-NEXT: .uleb128 50
// CHECK-NEXT: .uleb128 11
// CHECK: // Abbrev [[METHOD]]
// CHECK-NEXT: .uleb128 [[METHOD]]
// CHECK-NEXT: .uleb128 46
// CHECK-NEXT: .byte 1
// CHECK: .uleb128 76
// CHECK-NEXT: .uleb128 11
// CHECK-NEXT: .uleb128 77
// CHECK-NEXT: .uleb128 10
