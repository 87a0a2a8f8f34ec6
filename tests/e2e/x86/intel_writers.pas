// The Intel-syntax and NASM writers of qxc386 on a unit of routines.  The
// program runs the routines natively and prints their results; the same unit
// is written as MASM text for Win32, assembled by llvm-ml-14 (in the subset
// of MASM that it reads) and its code compared with what the internal
// assembler makes of the unit.  The scripts run masm, tasm and nasm with
// their options, masm's and wasm's ".obj" moved to the object name; the NASM
// text and the refusal of MASM on Linux are checked as text.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./intel_writers | FileCheck %s
// RUN: mkdir %t/masm && cd %t/masm && %qxc -Twin32 -Amasm -s -Fu%{inputs:units} -FU. %{inputs}/writer_routines.pas 2>&1 | FileCheck %s --check-prefix=MSG --allow-empty
// RUN: mkdir %t/coff && cd %t/coff && %qxc -Twin32 -Fu%{inputs:units} -FU. %{inputs}/writer_routines.pas 2>&1 | FileCheck %s --check-prefix=MSG --allow-empty
// RUN: cd %t/masm && python3 %{inputs}/masm_same_code.py writer_routines.s %t/coff/writer_routines.o
// RUN: cd %t/masm && python3 %{inputs}/masm_same_code.py system.s %t/coff/system.o
// RUN: %{unoptimised} FileCheck %s --check-prefix=MASM-SCRIPT --input-file=%t/masm/qxas.sh
// RUN: %{unoptimised} FileCheck %s --check-prefix=MASM --input-file=%t/masm/writer_routines.s
// RUN: %{unoptimised} mkdir %t/tasm && cd %t/tasm && %qxc -Twin32 -Atasm -s -Fu%{inputs:units} -FU. %{inputs}/writer_routines.pas 2>&1 | FileCheck %s --check-prefix=MSG --allow-empty
// RUN: %{unoptimised} FileCheck %s --check-prefix=TASM-SCRIPT --input-file=%t/tasm/qxas.sh
// RUN: %{unoptimised} FileCheck %s --check-prefix=TASM --input-file=%t/tasm/writer_routines.s
// RUN: %{unoptimised} mkdir %t/nasm && cd %t/nasm && %qxc -Anasm -s -Fu%{inputs:units} -FU. %{inputs}/writer_routines.pas 2>&1 | FileCheck %s --check-prefix=MSG --allow-empty
// RUN: %{unoptimised} FileCheck %s --check-prefix=NASM-SCRIPT --input-file=%t/nasm/qxas.sh
// RUN: %{unoptimised} FileCheck %s --check-prefix=NASM --input-file=%t/nasm/writer_routines.s
// RUN: %{unoptimised} mkdir %t/nasmwin && cd %t/nasmwin && %qxc -Twin32 -Anasmwin32 -s -Fu%{inputs:units} -FU. %{inputs}/writer_routines.pas 2>&1 | FileCheck %s --check-prefix=MSG --allow-empty
// RUN: %{unoptimised} FileCheck %s --check-prefix=NASMWIN --input-file=%t/nasmwin/writer_routines.s
// RUN: %{unoptimised} FileCheck %s --check-prefix=NASMWIN-SCRIPT --input-file=%t/nasmwin/qxas.sh
// RUN: %{unoptimised} mkdir %t/linux && cd %t/linux && %qxc -vw -Amasm -s -Fu%{inputs:units} -FU. %{inputs}/writer_routines.pas 2>&1 | FileCheck %s --check-prefix=REFUSED
// MASM-SCRIPT:      masm /c /Cp ./writer_routines.s /Fo./writer_routines.o
// MASM-SCRIPT-NEXT: if [ $? != 0 ]; then DoExitAsm writer_routines; fi
// MASM-SCRIPT-NEXT: rm ./writer_routines.s
// MASM-SCRIPT-NEXT: echo Assembling ./writer_routines.o
// MASM-SCRIPT-NEXT: mv ./writer_routines.obj ./writer_routines.o
// MASM-SCRIPT-NEXT: if [ $? != 0 ]; then DoExitAsm ./writer_routines.o; fi
// MASM:      {{^}}	.386p{{$}}
// MASM-EMPTY:
// MASM-NEXT: {{^}}	EXTRN	kzr_div_int64: NEAR
// MASM:      {{^}}; Begin asmlist al_begin
// MASM:      {{^}}_CODE		SEGMENT	PARA PUBLIC USE32 'CODE'
// MASM-NEXT: {{^}}	ALIGN 16
// MASM-NEXT: {{^}}	PUBLIC	WRITER_ROUTINES_$$_MIX$LONGINT$LONGINT$$LONGINT
// MASM-NEXT: {{^}}WRITER_ROUTINES_$$_MIX$LONGINT$LONGINT$$LONGINT:
// MASM:      movzx	eax,word ptr [TC_$WRITER_ROUTINES_$$_TABLE+eax*2]
// MASM:      {{^}}TC_$WRITER_ROUTINES_$$_GREETING	DB	11
// MASM-NEXT: {{^}}		DB	"say ",34,"hello",34,0
// MASM:      {{^}}TC_$WRITER_ROUTINES_$$_TABLE	DW	1,200,3000,40000
// MASM:      {{^}}TC_$WRITER_ROUTINES_$$_HALF		DQ	 5.0000000000000000e-001
// MASM:      {{^}}; End asmlist al_end
// MASM-NEXT: {{^}}_DATA		ENDS
// MASM-NEXT: {{^}}	END{{$}}
// TASM-SCRIPT:     tasm /m2 /ml ./writer_routines.s ./writer_routines.o
// TASM-SCRIPT-NOT: mv
// TASM:      {{^}}	.386p{{$}}
// TASM-NEXT: {{^}}	LOCALS @@{{$}}
// TASM:      {{^}}	EXTRN	kzr_div_int64{{$}}
// TASM:      movzx	eax,word ptr [dword ptr TC_$WRITER_ROUTINES_$$_TABLE+eax*2]
// NASM-SCRIPT: nasm -f elf -o ./writer_routines.o -w-orphan-labels ./writer_routines.s
// NASM:      {{^}}BITS 32{{$}}
// NASM-NEXT: {{^}}CPU {{[a-z0-9]+$}}
// NASM:      {{^}}EXTERN	kzr_div_int64{{$}}
// NASM:      {{^}}SECTION .text{{$}}
// NASM-NEXT: {{^}}	ALIGN 16{{$}}
// NASM-NEXT: {{^}}	GLOBAL WRITER_ROUTINES_$$_MIX$LONGINT$LONGINT$$LONGINT
// NASM:      movzx	{{e[a-d]x}},word [TC_$WRITER_ROUTINES_$$_TABLE+eax*2]
// NASM:      fld	qword [TC_$WRITER_ROUTINES_$$_HALF]
// NASM:      {{^}}SECTION .data{{$}}
// NASM:      {{^}}TC_$WRITER_ROUTINES_$$_HALF		DB	0,0,0,0,0,0,224,63
// NASMWIN-SCRIPT: nasm -f win32 -o ./writer_routines.o -w-orphan-labels ./writer_routines.s
// NASMWIN: {{^}}SECTION .text.writer_routines_$$_mix$longint$longint$$longint code align=16
// NASMWIN: {{^}}SECTION .data.TC_$WRITER_ROUTINES_$$_GREETING data align=1
// MSG-NOT: {{Error|Fatal|Warning}}
// REFUSED: Warning: Assembler output selected "MASM" is not compatible with "Linux for i386"
// REFUSED-NEXT: Warning: "ELF" assembler use forced
program intel_writers;
{$mode objkzr}

uses
  writer_routines;

{$I helper.inc}

var
  points: array[0..2] of TPoint;
  a, b: LongInt;
  d: TDays;

begin
  print_int(Mix(123, -45));
  print_int(Mix(-7, 1000));
  print_int(Wide(123456789012, 3));
  print_int(Wide(-5000, 6));
  for a := -1 to 8 do print_int(Classify(a));
  print_int(Classify(150));
  points[0].x := 3; points[0].y := 4; points[0].tag := 1;
  points[1].x := 10; points[1].y := 99; points[1].tag := 0;
  points[2].x := -2; points[2].y := 7; points[2].tag := 5;
  print_int(SumPoints(points));
  for d := Fri to Sun do print_int(Ord(Weekend(d)));
  print_int(CountChars(Greeting, 'l'));
  print_int(CountChars(Greeting, '"'));
  print_double(Ratio(3.0, 1.0));
  print_double(Poly(2.0));
  a := 1;
  b := 2;
  Swap(a, b);
  print_int(a * 10 + b);
  print_int(Nested(4));
  print_int(Rotate($80000001, 4));
  print_int(Table[3] + Trunc(Half * 4));
  print_double(Scale(1.5, 0.25, -3));
  // CHECK:      1073741855
  // CHECK-NEXT: -1333
  // CHECK-NEXT: -617160448271
  // CHECK-NEXT: 12995
  // CHECK-NEXT: -1
  // CHECK-NEXT: 10
  // CHECK-NEXT: 11
  // CHECK-NEXT: 12
  // CHECK-NEXT: 13
  // CHECK-NEXT: 14
  // CHECK-NEXT: 15
  // CHECK-NEXT: 16
  // CHECK-NEXT: 16
  // CHECK-NEXT: -1
  // CHECK-NEXT: 17
  // CHECK-NEXT: -12
  // CHECK-NEXT: 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 2
  // CHECK-NEXT: 2
  // CHECK-NEXT: -4333
  // CHECK-NEXT: 2200
  // CHECK-NEXT: 21
  // CHECK-NEXT: 40
  // CHECK-NEXT: 24
  // CHECK-NEXT: 40002
  // CHECK-NEXT: -18375
  // CHECK-EMPTY:
end.
