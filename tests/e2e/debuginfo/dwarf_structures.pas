// The structured descriptions as the object holds them (read back by
// llvm-dwarfdump): an enumeration with gaps lists exactly its values and a
// subrange of one only those inside its bounds; a set is a set type over a
// subrange of its elements; a bit-packed boolean at bit 3 is a bit field of
// an 8-byte unit at bit offset 60; the variants of a record overlap; a class
// is a pointer to its class entry, which inherits from TObject, marks its
// private field and describes its virtual method with its table slot and
// the artificial "this"; a method pointer is a structure of two pointers;
// an open array parameter is reached through its address and has no upper
// bound; a routine with a nested one keeps its variables at the frame
// register, where the nested routine finds them.  A property read from a
// field is a member at the field's place, one read through a getter has no
// entry; an absolute variable lies at its base variable's address; a
// variant is the system unit's variant record as 27 variants of its type
// field.
// REQUIRES: rtl, llvm-dwarfdump, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s .
// RUN: %rtl_qxc -gw3 -FU%t -FE%t dwarf_structures.pas && %run ./dwarf_structures | FileCheck --check-prefix=OUT %s
// RUN: %{unoptimised} llvm-dwarfdump-14 --debug-info dwarf_structures.o | FileCheck %s
program dwarf_structures;
{$mode objkzr}
type
  TSparse = (one = 1, five = 5, ten = 10);
  TColor = (red, green, blue, cyan);
  TWarm = green..blue;
  TColors = set of TColor;
  TFlags = bitpacked record
    a, b, c: Boolean;
    d: Boolean;
  end;
  TShape = record
    case round: Boolean of
      true: (radius: Double);
      false: (width, height: LongInt);
  end;
  TCounter = class
  private
    fcount: LongInt;
  public
    total: Int64;
    procedure add(n: LongInt); virtual;
    function doubled: LongInt;
    property count: LongInt read fcount;
    property twice: LongInt read doubled;
  end;
  TNotify = procedure(n: LongInt) of object;
  TPlain = procedure(n: LongInt);

procedure TCounter.add(n: LongInt);
begin
  inc(fcount, n);
  total := total + n;
end;

function TCounter.doubled: LongInt;
begin
  doubled := 2 * fcount;
end;

function sum(const values: array of LongInt): LongInt;
var
  i: LongInt;
begin
  sum := 0;
  for i := 0 to high(values) do
    sum := sum + values[i];
end;

procedure outer(base: LongInt);
var
  acc: LongInt;

  procedure inner(step: LongInt);
  begin
    acc := acc + base + step;
  end;

begin
  acc := 0;
  inner(1);
  writeln(acc);
end;

var
  sparse: TSparse;
  warm: TWarm;
  colours: TColors;
  flags: TFlags;
  shape: TShape;
  counter: TCounter;
  notify: TNotify;
  plain: TPlain;
  whole: LongInt;
  low_byte: Byte absolute whole;
  any: Variant;
begin
  sparse := five; warm := blue; colours := [red, cyan];
  flags.d := true; shape.round := false; shape.width := 2;
  counter := TCounter.create; counter.add(sum([1, 2]));
  notify := @counter.add; plain := nil;
  outer(3);
  whole := 258; any := whole;
  writeln(low_byte, ' ', counter.count, ' ', counter.twice);
  writeln(ord(sparse), ord(warm), flags.d, shape.width, counter.total, assigned(plain));
  if red in colours then notify(1);
  counter.free;
end.

// OUT: 4
// OUT-NEXT: 2 3 6
// OUT-NEXT: 52TRUE23FALSE

// CHECK: DW_AT_name ("low_byte")
// CHECK-NEXT: DW_AT_location (DW_OP_addr 0x0)
// CHECK-NEXT: DW_AT_type ({{.*}} "Byte")
// CHECK: DW_AT_name ("any")

// CHECK-LABEL: DW_AT_name ("sum")
// CHECK: DW_TAG_formal_parameter
// CHECK-NEXT: DW_AT_name ("values")
// CHECK-NEXT: DW_AT_location (DW_OP_breg31 WSP+0, DW_OP_deref)
// CHECK-NEXT: DW_AT_type ({{.*}} "LongInt[]")
// CHECK: DW_TAG_array_type
// CHECK-NEXT: DW_AT_type ({{.*}} "LongInt")
// CHECK-EMPTY:
// CHECK-NEXT: DW_TAG_subrange_type
// CHECK-NEXT: DW_AT_lower_bound (0)
// CHECK-NEXT: DW_AT_byte_stride (4)

// CHECK-LABEL: DW_AT_name ("outer")
// CHECK: DW_AT_name ("base")
// CHECK-NEXT: DW_AT_location (DW_OP_breg29 W29{{[-+][0-9]+}})
// CHECK: DW_AT_name ("acc")
// CHECK-NEXT: DW_AT_location (DW_OP_breg29 W29{{[-+][0-9]+}})
// CHECK-LABEL: DW_AT_name ("inner")
// CHECK: DW_AT_name ("step")

// CHECK: DW_TAG_structure_type
// CHECK-NEXT: DW_AT_name ("Variant")
// CHECK: DW_TAG_variant_part
// CHECK-NEXT: DW_AT_discr
// CHECK-EMPTY:
// CHECK-NEXT: DW_TAG_member
// CHECK-NEXT: DW_AT_name ("VType")
// CHECK-COUNT-27: DW_TAG_variant{{$}}

// CHECK-LABEL: DW_TAG_enumeration_type
// CHECK-NEXT: DW_AT_name ("TSparse")
// CHECK: DW_AT_name ("one")
// CHECK-NEXT: DW_AT_const_value (0x00000001)
// CHECK: DW_AT_name ("five")
// CHECK-NEXT: DW_AT_const_value (0x00000005)
// CHECK: DW_AT_name ("ten")
// CHECK-NEXT: DW_AT_const_value (0x0000000a)
// CHECK-EMPTY:
// CHECK-NEXT: NULL
// CHECK-LABEL: DW_AT_name ("TWarm")
// CHECK: DW_AT_name ("TWarm")
// CHECK-NEXT: DW_AT_byte_size
// CHECK-NEXT: DW_AT_type ({{.*}} "TColor")
// CHECK-NOT: "red"
// CHECK: DW_AT_name ("green")
// CHECK: DW_AT_name ("blue")
// CHECK-NOT: "cyan"
// CHECK: NULL

// CHECK-LABEL: DW_TAG_set_type
// CHECK-NEXT: DW_AT_name ("TColors")
// CHECK-NEXT: DW_AT_byte_size (0x0004)
// CHECK: DW_TAG_subrange_type
// CHECK-NEXT: DW_AT_lower_bound (0)
// CHECK-NEXT: DW_AT_upper_bound (3)
// CHECK-NEXT: DW_AT_type ({{.*}} "TColor")

// CHECK-LABEL: DW_AT_name ("TFLAGS")
// CHECK: DW_AT_name ("d")
// CHECK-NEXT: DW_AT_byte_size (0x08)
// CHECK-NEXT: DW_AT_bit_size (0x01)
// CHECK-NEXT: DW_AT_bit_offset (0x0000003c)
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x0)

// CHECK-LABEL: DW_AT_name ("TSHAPE")
// CHECK: DW_AT_name ("radius")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x8)
// CHECK: DW_AT_name ("width")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x8)
// CHECK: DW_AT_name ("height")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0xc)

// CHECK-LABEL: DW_AT_name ("TCounter")
// CHECK-NEXT: DW_AT_type (0x{{0*}}[[POINTER:[0-9a-f]+]] "TCounter *")
// CHECK: 0x{{0*}}[[POINTER]]: DW_TAG_pointer_type
// CHECK-NEXT: DW_AT_type (0x{{0*}}[[CLASS:[0-9a-f]+]] "TCounter")
// CHECK: 0x{{0*}}[[CLASS]]: DW_TAG_class_type
// CHECK-NEXT: DW_AT_name ("TCounter")
// CHECK-NEXT: DW_AT_byte_size (24)
// CHECK: DW_TAG_inheritance
// CHECK-NEXT: DW_AT_accessibility (DW_ACCESS_public)
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x0)
// CHECK-NEXT: DW_AT_type ({{.*}} "TObject")
// CHECK-NOT: _vptr
// CHECK: DW_AT_name ("fcount")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x8)
// CHECK-NEXT: DW_AT_accessibility (DW_ACCESS_private)
// CHECK: DW_AT_name ("total")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x10)
// CHECK-NEXT: DW_AT_type
// CHECK: DW_AT_name ("count")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x8)
// CHECK-NOT: "twice"
// CHECK: DW_TAG_subprogram
// CHECK-NEXT: DW_AT_name ("add")
// CHECK: DW_AT_virtuality (DW_VIRTUALITY_virtual)
// CHECK-NEXT: DW_AT_vtable_elem_location (DW_OP_deref, DW_OP_constu 0x{{[0-9a-f]+}}, DW_OP_plus)
// CHECK: DW_AT_name ("this")
// CHECK-NEXT: DW_AT_location
// CHECK-NEXT: DW_AT_artificial (0x01)

// CHECK-LABEL: DW_AT_name ("TNotify")
// CHECK: DW_TAG_structure_type
// CHECK-NEXT: DW_AT_byte_size (0x10)
// CHECK: DW_AT_name ("Proc")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x0)
// CHECK: DW_AT_name ("Self")
// CHECK-NEXT: DW_AT_data_member_location (DW_OP_plus_uconst 0x8)
// CHECK: DW_TAG_subroutine_type
// CHECK-NEXT: DW_AT_name ("TNotify")

// The root class introduces the table pointer.
// CHECK: DW_AT_name ("_vptr$TObject")
