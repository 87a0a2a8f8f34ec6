// The call-frame information of every routine, read back with
// llvm-dwarfdump: one common entry (version 1, code alignment 1, data
// alignment -8, return address in x30, the frame address sp at a routine's
// first instruction); per routine the frame address 16 bytes above sp after
// the frame record is pushed, with x29 and x30 at its top, then x29-based
// once x29 is set; every saved register pair below the record (an odd one
// alone, though stored twice; d8 and d9 as the vector registers 72 and 73);
// after the epilogue the registers restored and sp the frame address again.
// Each DWARF version gets the section; the program runs as before.
// REQUIRES: rtl, llvm-dwarfdump, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t/0 %t/2 %t/w2 %t/w4 && cp %s %t/0 && cp %s %t/2 && cp %s %t/w2 && cp %s %t/w4
// RUN: cd %t/0 && %rtl_qxc -g call_frames.pas && %run ./call_frames | FileCheck --check-prefix=OUT %s
// RUN: llvm-dwarfdump-14 --debug-frame call_frames.o | FileCheck --check-prefixes=CIE,PLAIN %s
// RUN: cd %t/2 && %rtl_qxc -O2 -g call_frames.pas && %run ./call_frames | FileCheck --check-prefix=OUT %s
// RUN: llvm-dwarfdump-14 --debug-frame call_frames.o | FileCheck --check-prefixes=CIE,SAVED %s
// RUN: llvm-dwarfdump-14 --verify call_frames.o | FileCheck --check-prefix=VERIFY %s
// RUN: cd %t/w2 && %rtl_qxc -gw2 call_frames.pas && llvm-dwarfdump-14 --debug-frame call_frames.o | FileCheck --check-prefix=CIE %s
// RUN: cd %t/w4 && %rtl_qxc -gw4 call_frames.pas && llvm-dwarfdump-14 --debug-frame call_frames.o | FileCheck --check-prefix=CIE %s
// RUN: llvm-dwarfdump-14 --verify call_frames.o | FileCheck --check-prefix=VERIFY %s
program call_frames;
{$mode objkzr}

function scale(x: Double; n: LongInt): Double;
begin
  scale := x * n;
end;

// At -O2 four integers and two doubles live across the call.
function keeps(n: LongInt; x: Double): Double;
var
  i, j, k: LongInt;
  total: Double;
begin
  total := 0;
  j := n * 2;
  k := n * 3;
  for i := 1 to n do
    total := total + scale(x, i) + j + k;
  keeps := total + x;
end;

procedure locals;
var
  buffer: array[0..99] of Byte;
begin
  buffer[4] := 1;
  writeln(buffer[4]);
end;

begin
  writeln(keeps(3, 0.5):0:2);
  locals;
end.

// OUT: 48.50
// OUT-NEXT: 1

// CIE: .debug_frame contents:
// CIE: 00000000 {{[0-9a-f]+}} ffffffff CIE
// CIE-NEXT: Format: DWARF32
// CIE-NEXT: Version: 1
// CIE-NEXT: Augmentation: ""
// CIE-NEXT: Code alignment factor: 1
// CIE-NEXT: Data alignment factor: -8
// CIE-NEXT: Return address column: 30
// CIE-EMPTY:
// CIE-NEXT: DW_CFA_def_cfa: WSP +0
// CIE: FDE cie=00000000
// CIE: 0x0: CFA=WSP{{$}}
// CIE-NEXT: 0x4: CFA=WSP+16{{$}}
// CIE-NEXT: 0x4: CFA=WSP+16: W29=[CFA-16]{{$}}
// CIE-NEXT: 0x4: CFA=WSP+16: W29=[CFA-16], W30=[CFA-8]{{$}}
// CIE-NEXT: 0x8: CFA=W29+16: W29=[CFA-16], W30=[CFA-8]{{$}}

// Without optimisation SCALE saves nothing; its epilogue gives sp back.
// PLAIN-NEXT: [[END:0x[0-9a-f]+]]: CFA=WSP+16: W29=[CFA-16], W30=[CFA-8]{{$}}
// PLAIN-NEXT: [[END]]: CFA=WSP: W29=[CFA-16], W30=[CFA-8]{{$}}
// PLAIN-NEXT: [[END]]: CFA=WSP: W30=[CFA-8]{{$}}
// PLAIN-NEXT: [[END]]: CFA=WSP{{$}}

// KEEPS at -O2: three pairs below the frame record, restored in the
// epilogue.
// SAVED: FDE cie=00000000
// SAVED: 0x8: CFA=W29+16: W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: [[SAVE:0x[0-9a-f]+]]: CFA=W29+16: W19=[CFA-32], W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: [[SAVE]]: CFA=W29+16: W19=[CFA-32], W20=[CFA-24], W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: [[SAVE]]: CFA=W29+16: W19=[CFA-32], W20=[CFA-24], W21=[CFA-48], W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: [[SAVE]]: CFA=W29+16: W19=[CFA-32], W20=[CFA-24], W21=[CFA-48], W22=[CFA-40], W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: [[SAVE]]: CFA=W29+16: {{.*}}, W30=[CFA-8], B8=[CFA-64]{{$}}
// SAVED-NEXT: [[SAVE]]: CFA=W29+16: {{.*}}, W30=[CFA-8], B8=[CFA-64], B9=[CFA-56]{{$}}
// SAVED: [[RESTORED:0x[0-9a-f]+]]: CFA=W29+16: W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: {{0x[0-9a-f]+}}: CFA=WSP+16: W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED: CFA=WSP{{$}}
// LOCALS: x19 stored as a pair with itself is described once.
// SAVED: FDE cie=00000000
// SAVED: 0x8: CFA=W29+16: W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: 0xc: CFA=W29+16: W19=[CFA-32], W29=[CFA-16], W30=[CFA-8]{{$}}
// SAVED-NEXT: {{0x[0-9a-f]+}}: CFA=W29+16: W29=[CFA-16], W30=[CFA-8]{{$}}

// VERIFY: No errors.
