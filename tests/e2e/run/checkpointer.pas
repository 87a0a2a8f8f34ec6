// Pointer checks run: with heap tracing (-gh) and pointer checks (-gc) every
// dereference of a pointer first passes the address it reads or writes,
// displacement included, to the heap-tracing unit's KZR_CHECKPOINTER (the
// tests' unit counts the calls and keeps the last address); pointer checks
// without heap tracing, or heap tracing alone, check nothing.  The tests'
// heap-tracing unit is compiled first, on its own, as it cannot check
// itself.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -FU%t %{inputs:units}/heaptrc.pas
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a -gh -gc -dTRACE %s
// RUN: %run ./checkpointer | FileCheck --check-prefix=TRACE %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < checkpointer.s
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a -gc %s
// RUN: %run ./checkpointer | FileCheck --check-prefix=PLAIN %s
// RUN: nm checkpointer.o | FileCheck --check-prefix=NOCHECK %s
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a -gh %s
// RUN: %run ./checkpointer | FileCheck --check-prefix=PLAIN %s
// RUN: nm checkpointer.o | FileCheck --check-prefix=NOCHECK %s
// NOCHECK-NOT: KZR_CHECKPOINTER
program checkpointer;
{$mode objkzr}
{$pointermath on}
{$I helper.inc}

type
  TPoint = record
    x, y: Int64;
  end;
  PPoint = ^TPoint;

var
  points: array[0..3] of TPoint;
  pp: PPoint;

{$ifdef TRACE}
// The number of checks so far, and 1 when the last one was given `expected`.
procedure report(expected: Pointer);
begin
  print_int(checked_count);
  if last_checked = expected then print_int(1) else print_int(0)
end;
{$endif}

procedure store(p: PPoint; v: Int64);
begin
  p^.y := v
end;
// ASM-LABEL: {{^}}P$CHECKPOINTER_$$_STORE$PPOINT$INT64:
// ASM:       bl KZR_CHECKPOINTER
// ASM:       ret

begin
  pp := @points[1];
  pp^.x := 5;
{$ifdef TRACE}
  report(@points[1]);
{$endif}
  store(@points[3], 9);
{$ifdef TRACE}
  report(@points[3]);
{$endif}
  // The displacement is part of the address checked.
  points[2].y := 7;
  print_int((pp + 1)^.y);
{$ifdef TRACE}
  report(@points[2]);
{$endif}
  print_int(points[1].x);
  print_int(points[3].y)
  // TRACE:      1
  // TRACE-NEXT: 1
  // TRACE-NEXT: 2
  // TRACE-NEXT: 1
  // TRACE-NEXT: 7
  // TRACE-NEXT: 3
  // TRACE-NEXT: 1
  // TRACE-NEXT: 5
  // TRACE-NEXT: 9
  // PLAIN:      7
  // PLAIN-NEXT: 5
  // PLAIN-NEXT: 9
end.
