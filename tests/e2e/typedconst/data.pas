// Typed constants and initialised variables become data of their own
// symbols: short strings padded after a zero, character pointers to their
// characters, records padded and zero-filled, bit-packed and dynamic
// arrays, currency, sets, enumerations and reals, and addresses of another
// constant's element, a class's table and a routine.  Read-only constants
// without addresses lie in read-only data, the others and initialised
// variables in writable data.
// REQUIRES: gas-writer
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s data.pas
// RUN: %qxc -vw -Cn data.pas 2>&1 | FileCheck %s --check-prefix=MSG --implicit-check-not=Error:
// RUN: %{tool_prefix}objdump -s data.o | FileCheck %s
// RUN: %{tool_prefix}objdump -r data.o | FileCheck -DABS64=%{abs64} %s --check-prefix=RELOC
// MSG: data.pas(86,24) Warning: string "abc" is longer than "2"
// MSG: data.pas(89,21) Warning: Some fields coming after "b" were not initialized

// CHECK-LABEL: Contents of section .rodata.n_.Ld1:
// CHECK-NEXT: 0000 686900
// CHECK-LABEL: Contents of section .data.n_.Ld2:
// CHECK-NEXT: 0000 ffffffff ffffffff 02000000 00000000
// CHECK-NEXT: 0010 01000000 02000000 03000000
// CHECK-LABEL: Contents of section .data.n_TC_$P$DATA_$$_WRITABLE:
// CHECK-NEXT: 0000 05000000
// CHECK-LABEL: Contents of section .data.n_TC_$P$DATA_$$_INITIALISED:
// CHECK-NEXT: 0000 3412
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_S5:
// CHECK-NEXT: 0000 02616200 2020
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_S2:
// CHECK-NEXT: 0000 026162
// CHECK-LABEL: Contents of section .data.n_TC_$P$DATA_$$_PC:
// CHECK-NEXT: 0000 00000000 00000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_REC:
// CHECK-NEXT: 0000 01000000 02000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_PART:
// CHECK-NEXT: 0000 01000000 00000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_BITS:
// CHECK-NEXT: 0000 d100
// CHECK-LABEL: Contents of section .data.n_TC_$P$DATA_$$_DYN:
// CHECK-NEXT: 0000 00000000 00000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_CUR:
// CHECK-NEXT: 0000 983a0000 00000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_COLORS:
// CHECK-NEXT: 0000 0a000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_BIG:
// CHECK-NEXT: 0000 01020000 00000080 00000000 00000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_COLOR:
// CHECK-NEXT: 0000 02000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_SINGLE1:
// CHECK-NEXT: 0000 0000c03f
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_DOUBLE1:
// CHECK-NEXT: 0000 00000000 000000c0
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_ELEMS:
// CHECK-NEXT: 0000 0a000000 14000000 1e000000
// CHECK-LABEL: Contents of section .rodata.n_TC_$P$DATA_$$_STRADDLE:
// CHECK-NEXT: 0000 00000000 00000080 03

// RELOC-LABEL: RELOCATION RECORDS FOR [.data.n_TC_$P$DATA_$$_PC]:
// RELOC: 0000000000000000 [[ABS64]] .rodata.n_.Ld1{{$}}
// RELOC-LABEL: RELOCATION RECORDS FOR [.data.n_TC_$P$DATA_$$_DYN]:
// RELOC: 0000000000000000 [[ABS64]] .data.n_.Ld2+0x0000000000000010
// RELOC-LABEL: RELOCATION RECORDS FOR [.data.n_TC_$P$DATA_$$_SECOND]:
// RELOC: 0000000000000000 [[ABS64]] .rodata.n_TC_$P$DATA_$$_ELEMS+0x0000000000000004
// RELOC-LABEL: RELOCATION RECORDS FOR [.data.n_TC_$P$DATA_$$_CLS]:
// RELOC: 0000000000000000 [[ABS64]] VMT_$P$DATA_$$_TDERIVED{{$}}
// RELOC-LABEL: RELOCATION RECORDS FOR [.data.n_TC_$P$DATA_$$_PROC]:
// RELOC: 0000000000000000 [[ABS64]] P$DATA_$$_HELLO{{$}}
program data;
{$mode objkzr}
type
  TRec = record b: Byte; l: LongInt; end;
  TColor = (Red, Green, Blue, Cyan);
  TColors = set of TColor;
  TBig = set of 0..63;
  TBits = bitpacked array[0..23] of 0..7;
  TBase = class end;
  TDerived = class(TBase) end;
  TBaseClass = class of TBase;
  TProc = procedure;

procedure hello;
begin
end;

{$J-}
const
  s5: string[5] = 'ab';
  s2: string[2] = 'abc';
  pc: ^Char = 'hi';
  rec: TRec = (b: 1; l: 2);
  part: TRec = (b: 1);
  bits: bitpacked array[0..2] of 0..7 = (1, 2, 3);
  dyn: array of LongInt = (1, 2, 3);
  cur: Currency = 1.5;
  colors: TColors = [Green, Cyan];
  big: TBig = [0, 9, 63];
  color: TColor = Blue;
  single1: Single = 1.5;
  double1: Double = -2.0;
  elems: array[1..3] of LongInt = (10, 20, 30);
  second: ^LongInt = @elems[2];
  cls: TBaseClass = TDerived;
  proc: TProc = @hello;
  straddle: TBits = (0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0);
{$J+}
  writable: LongInt = 5;
var
  initialised: Word = $1234;
begin
end.
