// Faults of a Win32 program are run-time errors at once, as signals are on
// Linux: an access violation inside try..finally and try..except is error
// 216 at the faulting instruction (the finally block does not run, the
// handler does not take it; the units are finalised), a division by zero
// 200, a stack that runs out 202, an access violation in a routine of the
// system that the program passed a bad address 216 too.  The reports (the
// backtrace from the faulting routine included), statuses and output are
// the Linux program's.
// REQUIRES: win32
// RUN: rm -rf %t && mkdir -p %t/linux %t/win32 && cd %t
// RUN: %qxc -Fu%S/Inputs -FU%t/linux -FE%t/linux %s
// RUN: %rtl_qxc -Fu%S/Inputs -FU%t/win32 -FE%t/win32 %s
// RUN: for c in nil divide deep; do \
// RUN:   ./linux/faults $c > linux.out 2> linux.err; echo "status $?" >> linux.out; \
// RUN:   %run ./win32/faults $c > win32.out 2> win32.err; echo "status $?" >> win32.out; \
// RUN:   diff linux.out win32.out || exit 1; \
// RUN:   sed 's/\$[0-9A-F]*/$ADDRESS/' linux.err > linux.report; \
// RUN:   sed 's/\$[0-9A-F]*/$ADDRESS/' win32.err > win32.report; \
// RUN:   diff linux.report win32.report || exit 1; \
// RUN:   cat win32.out win32.err; \
// RUN: done > all.txt
// RUN: FileCheck %s < all.txt
// RUN: %run ./win32/faults nil > /dev/null 2> nil.err; test $? -eq 216
// RUN: python3 %S/../rtl/Inputs/in_routine.py nm win32/faults 'P$FAULTS_$$_STORE$PLONGINT' < nil.err
// RUN: %run ./win32/faults system > system.out 2> system.err; test $? -eq 216
// RUN: FileCheck --check-prefix=SYSTEM %s < system.err
// CHECK:      start nil
// CHECK-NEXT: finalised
// CHECK-NEXT: status 216
// CHECK-NEXT: Runtime error 216 at $[[NIL:[0-9A-F]{8}]]
// CHECK-NEXT: {{^}}  $[[NIL]]
// CHECK:      start divide
// CHECK-NEXT: finalised
// CHECK-NEXT: status 200
// CHECK-NEXT: Runtime error 200 at $[[DIVIDE:[0-9A-F]{8}]]
// CHECK-NEXT: {{^}}  $[[DIVIDE]]
// CHECK:      start deep
// CHECK-NEXT: finalised
// CHECK-NEXT: status 202
// CHECK-NEXT: Runtime error 202 at $[[DEEP:[0-9A-F]{8}]]
// CHECK-NEXT: {{^}}  $[[DEEP]]
// CHECK-NOT:  not reached
// SYSTEM: Runtime error 216 at ${{[0-9A-F]{8}$}}
program faults;
{$mode objkzr}

uses faultunit;

{$ifdef MSWINDOWS}
procedure RtlFillMemory(Destination: Pointer; Length: PtrUInt; Fill: Byte); stdcall;
  external 'kernel32.dll' name 'RtlFillMemory';
{$endif}

procedure store(p: PLongInt);
begin
  p^ := 1
end;

function quotient(a, b: LongInt): LongInt;
begin
  quotient := a div b
end;

function deep(n: LongInt): LongInt;
var
  room: array[0..255] of Byte;
begin
  FillChar(room, SizeOf(room), n);
  deep := deep(n + 1) + room[n and 255]
end;

var
  which: ShortString;
  zero: LongInt;

begin
  which := ParamStr(1);
  writeln('start ', which);
  zero := 0;
  try
    try
      if which = 'nil' then
        store(nil)
      else if which = 'divide' then
        writeln(quotient(1, zero))
      else if which = 'deep' then
        writeln(deep(0))
{$ifdef MSWINDOWS}
      else if which = 'system' then
        RtlFillMemory(Pointer(PtrUInt(16)), 4, 0)
{$endif}
      ;
      writeln('not reached')
    finally
      writeln('finally not reached')
    end
  except
    writeln('handler not reached')
  end
end.
