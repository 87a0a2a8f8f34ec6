// Every kind of type, routine and variable a program and a unit declare,
// compiled with each debug-information version: the debugger's own checker
// finds the linked program and the unit's object sound (the program's object
// alone is not complete: it refers to the unit's descriptions of the types
// of its interface), the program still runs alike, and without -g the
// assembler file carries no debug section at all.
// REQUIRES: rtl, llvm-dwarfdump, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t/2 %t/3 %t/4 %t/none %t/o2
// RUN: cd %t/2 && %rtl_qxc -gw2 -Fu%{inputs} -FU%t/2 -FE%t/2 %s && %run ./dwarf_verify | FileCheck --check-prefix=OUT %s
// RUN: llvm-dwarfdump-14 --verify %t/2/dwarf_verify %t/2/dwshapes.o | FileCheck --check-prefix=VERIFY %s
// RUN: cd %t/3 && %rtl_qxc -gw3 -Fu%{inputs} -FU%t/3 -FE%t/3 %s && %run ./dwarf_verify | FileCheck --check-prefix=OUT %s
// RUN: llvm-dwarfdump-14 --verify %t/3/dwarf_verify %t/3/dwshapes.o | FileCheck --check-prefix=VERIFY %s
// RUN: cd %t/4 && %rtl_qxc -gw4 -Fu%{inputs} -FU%t/4 -FE%t/4 %s && %run ./dwarf_verify | FileCheck --check-prefix=OUT %s
// RUN: llvm-dwarfdump-14 --verify %t/4/dwarf_verify %t/4/dwshapes.o | FileCheck --check-prefix=VERIFY %s
// RUN: llvm-dwarfdump-14 -v --debug-info %t/4/dwarf_verify.o | FileCheck --check-prefix=V4 %s
// RUN: llvm-dwarfdump-14 --debug-info %t/3/dwshapes.o | FileCheck --check-prefix=UNIT %s
// RUN: cd %t/none && %rtl_qxc -a -Fu%{inputs} -FU%t/none -FE%t/none %s && %run ./dwarf_verify | FileCheck --check-prefix=OUT %s
// RUN: not grep -e '\.debug_' -e DEBUGSTART %t/none/dwarf_verify.s %t/none/dwshapes.s
// RUN: cd %t/o2 && %rtl_qxc -O2 -g -Fu%{inputs} -FU%t/o2 -FE%t/o2 %s && %run ./dwarf_verify | FileCheck --check-prefix=OUT %s
// RUN: llvm-dwarfdump-14 --verify %t/o2/dwarf_verify %t/o2/dwshapes.o | FileCheck --check-prefix=VERIFY %s

// VERIFY-NOT: error
// VERIFY: No errors.
// VERIFY-NOT: error
// VERIFY: No errors.

// The unit compiled for the program has its own compile unit: its interface
// variable is external, its implementation variable is not, and its class's
// methods are described with the class.
// UNIT: DW_TAG_compile_unit
// UNIT-NEXT: DW_AT_name ("{{.*}}dwshapes.pas")
// UNIT: DW_AT_name ("shape_count")
// UNIT-NEXT: DW_AT_external (0x01)
// UNIT-NEXT: DW_AT_location (DW_OP_addr 0x0)
// UNIT: DW_AT_name ("created")
// UNIT-NEXT: DW_AT_location (DW_OP_addr 0x0)
// UNIT: DW_TAG_class_type
// UNIT-NEXT: DW_AT_name ("TShape")
// UNIT: DW_AT_name ("describe")
// UNIT: DW_AT_virtuality (DW_VIRTUALITY_virtual)

// V4: version = 0x0004
// V4: DW_AT_stmt_list [DW_FORM_sec_offset]
program dwarf_verify;
{$mode objkzr}

uses dwshapes;

type
  TColor = (red, green, blue);
  TSparse = (one = 1, five = 5, ten = 10);
  TSmall = 1..10;
  TSigned = -5..5;
  TWarm = red..green;
  PNode = ^TNode;
  TNode = record
    value: LongInt;
    next: PNode;
  end;
  TGrid = array[1..3, 0..1] of Byte;
  TReals = array of Double;
  TColors = set of TColor;
  TChars = set of Char;
  TShapeKind = record
    case round: Boolean of
      true: (radius: Double);
      false: (width, height: LongInt);
  end;
  TPacked = bitpacked record
    flag: Boolean;
    level: 0..7;
    count: Byte;
  end;
  TOld = object
    a: LongInt;
    procedure bump;
  end;
  TCallback = function(n: LongInt): LongInt;
  TNotify = procedure(sender: TObject) of object;
  TLetters = file of Char;

const
  minus_one = -1;
  full_byte = 255;
  greeting = 'hello';
  ratio = 0.5;

var
  colour: TColor;
  sparse: TSparse;
  small: TSmall;
  signed: TSigned;
  warm: TWarm;
  node, tail: TNode;
  grid: TGrid;
  reals: TReals;
  colours: TColors;
  chars: TChars;
  kind: TShapeKind;
  packed_value: TPacked;
  old: TOld;
  callback: TCallback;
  notify: TNotify;
  square: TSquare;
  corner: TCorner;
  long_text: AnsiString;
  wide_text: UnicodeString;
  short_text: string[20];
  untyped: Pointer;
  big: Int64;
  unsigned_big: QWord;
  single_value: Single;
  letters: TLetters;

procedure TOld.bump;
begin
  inc(a);
end;

function twice(n: LongInt): LongInt;
begin
  twice := 2 * n;
end;

procedure nested_walk(depth: LongInt);
var
  seen: LongInt;

  procedure step(var counter: LongInt);
  begin
    counter := counter + depth;
  end;

begin
  seen := 0;
  step(seen);
  writeln('walk ', seen);
end;

procedure untyped_and_open(const data; values: array of LongInt; var text: ShortString);
begin
  writeln('open ', length(values), ' ', text, ' ', PByte(@data)^);
end;

begin
  colour := blue; sparse := five; small := 4; signed := -3; warm := green;
  node.value := 1; node.next := @tail; tail.value := 2; tail.next := nil;
  grid[2, 1] := 9;
  setlength(reals, 2); reals[1] := 1.5;
  colours := [red, blue]; chars := ['a', 'z'];
  kind.round := false; kind.width := 3; kind.height := 4;
  packed_value.flag := true; packed_value.level := 5; packed_value.count := 200;
  old.a := 1; old.bump;
  callback := @twice;
  notify := nil;
  square := TSquare.create('sq', 4);
  square.edge := 2.0;
  corner.x := 10; corner.y := -10;
  long_text := 'long'; wide_text := 'wide'; short_text := 'short';
  untyped := nil; big := -1234567890123; unsigned_big := 1234567890123; single_value := 0.25;
  nested_walk(3);
  untyped_and_open(big, [1, 2, 3], short_text);
  writeln(ord(colour), ord(sparse), small, signed, ord(warm), node.next^.value, grid[2, 1], reals[1]:0:1);
  writeln(kind.width * kind.height, ' ', packed_value.level, ' ', packed_value.count, ' ', old.a, ' ', callback(21));
  writeln(square.describe, ' ', total_sides([square]), ' ', shape_count, ' ', corner.y);
  writeln(long_text, ' ', short_text, ' ', big, ' ', unsigned_big, ' ', single_value:0:2);
  writeln(minus_one, ' ', full_byte, ' ', greeting, ' ', ratio:0:1, ' ', length(wide_text));
  square.free;
end.

// OUT: walk 3
// OUT-NEXT: open 3 short 53
// OUT-NEXT: 254-31291.5
// OUT-NEXT: 12 5 200 2 42
// OUT-NEXT: square sq 4 1 -10
// OUT-NEXT: long short -1234567890123 1234567890123 0.25
// OUT-NEXT: -1 255 hello 0.5 4
