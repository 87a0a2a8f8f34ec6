// The assembler text of the debug information: entries of one shape share
// one abbreviation, written once; an entry whose items are a prefix of an
// earlier one gets a code of its own that repeats the whole path; the
// table ends in a single zero byte.  Each form is written in its encoding
// (data1, udata and sdata bounds, strings with one NUL, block1 locations,
// references of the address size in version 2 and of 32 bits in version
// 3); a record that points at itself is described once.  The line program
// starts every routine with an address, steps the line with special
// opcodes, goes back with advance_line and copy, and ends the sequence.
// REQUIRES: rtl, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t/2 %t/3
// RUN: cd %t/2 && cp %s . && %rtl_qxc -a -gw2 -FU%t/2 -FE%t/2 dwarf_encoding.pas
// RUN: FileCheck --check-prefixes=INFO,INFO2 --input-file=%t/2/dwarf_encoding.s %s
// RUN: FileCheck --check-prefix=ABBREV --input-file=%t/2/dwarf_encoding.s %s
// RUN: FileCheck --check-prefix=LINE --input-file=%t/2/dwarf_encoding.s %s
// RUN: cd %t/3 && cp %s . && %rtl_qxc -a -gw3 -FU%t/3 -FE%t/3 dwarf_encoding.pas
// RUN: FileCheck --check-prefixes=INFO,INFO3 --input-file=%t/3/dwarf_encoding.s %s
program dwarf_encoding;
type
  TSmall = 1..10;
  TSigned = -5..5;
  PInt = ^LongInt;
  PSelf = ^TSelf;
  TSelf = record
    next: PSelf;
  end;
var
  a, b: LongInt;
  small: TSmall;
  signed: TSigned;
  p: PInt;
  q: Pointer;
  s: TSelf;

procedure touch;
var
  w: ^Word;
begin
  w := nil;
  if w <> nil then w^ := 1;
end;

begin
  a := 1;
  b := 2;
  while a < 3 do
    a := a + 1;
  small := 2; signed := -1; p := nil; q := nil; s.next := nil;
  touch;
end.

// The compile unit and two variables of one shape: both entries carry code
// 2, and abbreviation 2 is written once.  Version 2 writes the normalised
// names, version 3 the names as written.
// INFO-LABEL: Begin asmlist al_dwarf_info
// INFO2: .short 2
// INFO3: .short 3
// INFO: .uleb128 1
// INFO-NEXT: .ascii "dwarf_encoding.pas\000"
// INFO-NEXT: .ascii "Corvane {{.*}}\000"
// INFO: .ascii "{{.*}}/\000"
// INFO-NEXT: .byte 9
// INFO-NEXT: .byte 3
// INFO-NEXT: .long .Ldebug_line0
// INFO-NEXT: .quad DEBUGSTART_$P$DWARF_ENCODING
// INFO-NEXT: .quad DEBUGEND_$P$DWARF_ENCODING
// INFO: // Symbol A
// INFO-NEXT: .uleb128 2
// INFO2-NEXT: .ascii "A\000"
// INFO3-NEXT: .ascii "a\000"
// INFO-NEXT: .byte 9
// INFO-NEXT: .byte 3
// INFO-NEXT: .quad U_$P$DWARF_ENCODING_$$_A
// INFO2-NEXT: .quad [[LONGINT:.Ld[0-9]+]]
// INFO3-NEXT: .long [[LONGINT:.Ld[0-9]+]]
// INFO-NEXT: // Symbol B
// INFO-NEXT: .uleb128 2
// The subrange 1..10 (after its typedef) has unsigned bounds; -5..5 has
// signed ones.
// INFO: // Definition TSmall
// INFO2: .ascii "TSMALL\000"
// INFO2: .ascii "TSMALL\000"
// INFO3: .ascii "TSmall\000"
// INFO3: .ascii "TSmall\000"
// INFO-NEXT: .uleb128 1
// INFO-NEXT: .uleb128 10
// INFO: // Definition TSigned
// INFO2: .ascii "TSIGNED\000"
// INFO2: .ascii "TSIGNED\000"
// INFO3: .ascii "TSigned\000"
// INFO3: .ascii "TSigned\000"
// INFO-NEXT: .sleb128 -5
// INFO-NEXT: .sleb128 5
// The record that points at itself: its pointer refers to the record's
// label, the record is written once and its field sits at offset 0.
// INFO: // Definition PSelf
// INFO2: .ascii "PSELF\000"
// INFO3: .ascii "PSelf\000"
// INFO: .uleb128 {{[0-9]+}}
// INFO2-NEXT: .quad [[SELF:.Ld[0-9]+]]
// INFO3-NEXT: .long [[SELF:.Ld[0-9]+]]
// INFO: // Definition TSelf
// INFO-NEXT: [[SELF]]:
// INFO2: .ascii "NEXT\000"
// INFO3: .ascii "next\000"
// INFO-NEXT: .byte 2
// INFO-NEXT: .byte 35
// INFO-NEXT: .uleb128 0
// INFO-NOT: // Definition TSelf
// INFO: .Ledebug_info0:

// ABBREV-LABEL: Begin asmlist al_dwarf_abbrev
// ABBREV: // Abbrev 1
// ABBREV-NEXT: .uleb128 1
// ABBREV-NEXT: .uleb128 17
// ABBREV-NEXT: .byte 1
// ABBREV: // Abbrev 2
// ABBREV-NEXT: .uleb128 2
// ABBREV-NEXT: .uleb128 52
// ABBREV-NEXT: .byte 0
// ABBREV-NEXT: .uleb128 3
// ABBREV-NEXT: .uleb128 8
// ABBREV-NEXT: .uleb128 2
// ABBREV-NEXT: .uleb128 10
// ABBREV-NEXT: .uleb128 73
// ABBREV-NEXT: .uleb128 16
// ABBREV-NEXT: .byte 0
// ABBREV-NEXT: .byte 0
// ABBREV-NEXT: // Abbrev 3
// The routine's typed pointer comes first (tag 15, no children, type); the
// untyped one of the system unit after it is a prefix of it, so it has a
// code of its own that repeats the whole path.
// ABBREV: // Abbrev 4
// ABBREV-NEXT: .uleb128 4
// ABBREV-NEXT: .uleb128 15
// ABBREV-NEXT: .byte 0
// ABBREV-NEXT: .uleb128 73
// ABBREV-NEXT: .uleb128 16
// ABBREV-NEXT: .byte 0
// ABBREV-NEXT: .byte 0
// ABBREV: // Abbrev 7
// ABBREV-NEXT: .uleb128 7
// ABBREV-NEXT: .uleb128 15
// ABBREV-NEXT: .byte 0
// ABBREV-NEXT: .byte 0
// ABBREV-NEXT: .byte 0
// The last abbreviation's two zero bytes, then the one that ends the table.
// ABBREV: .byte 0{{[[:space:]]+}}.byte 0{{[[:space:]]+}}.byte 0{{[[:space:]]+}}// End asmlist al_dwarf_abbrev

// LINE-LABEL: Begin asmlist al_dwarf_line
// LINE: .short 2
// LINE: .byte 1
// LINE-NEXT: .byte 1
// LINE-NEXT: .byte 1
// LINE-NEXT: .byte 255
// LINE-NEXT: .byte 13
// LINE: // file_names
// LINE-NEXT: .ascii "dwarf_encoding.pas\000"
// LINE-NEXT: .uleb128 0
// The first row of the routine sets the address; `begin` is line 43.
// LINE: // [43:1]
// LINE-NEXT: .byte 0
// LINE-NEXT: .uleb128 9
// LINE-NEXT: .byte 2
// LINE-NEXT: .quad .Ll{{[0-9]+}}
// LINE-NEXT: .byte 5
// LINE-NEXT: .uleb128 1
// LINE-NEXT: .byte 54
// One line on: the special opcode 13 after an address step.
// LINE: // [44:3]
// LINE-NEXT: .byte 2
// LINE-NEXT: .uleb128 .Ll{{[0-9]+}}-.Ll{{[0-9]+}}
// LINE-NEXT: .byte 5
// LINE-NEXT: .uleb128 3
// LINE-NEXT: .byte 13
// The loop's condition comes after its body: one line back.
// LINE: // [47:12]
// LINE: // [46:{{[0-9]+}}]
// LINE-NEXT: .byte 2
// LINE-NEXT: .uleb128 .Ll{{[0-9]+}}-.Ll{{[0-9]+}}
// LINE-NEXT: .byte 5
// LINE-NEXT: .uleb128 {{[0-9]+}}
// LINE-NEXT: .byte 3
// LINE-NEXT: .sleb128 -1
// LINE-NEXT: .byte 1
// The routine's end and the end of its sequence.
// LINE: // [50:1]
// LINE: .byte 0
// LINE-NEXT: .uleb128 9
// LINE-NEXT: .byte 2
// LINE-NEXT: .quad .Ll{{[0-9]+}}
// LINE-NEXT: .byte 0
// LINE-NEXT: .uleb128 1
// LINE-NEXT: .byte 1
// LINE-NEXT: // ###################
