// A program linked against the C library ({$linklib c}) starts through the
// C library's start-up and calls its routines: strlen, printf with varargs,
// qsort with a comparison function of the program's own, and getenv
// through the environment the program was started with; a run-time error
// or halt ends it through the C library's exit, whose buffered output is
// written and whose status is the program's.
// REQUIRES: rtl, c-library
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc %{libc_option} -FE%t -FU%t %s
// RUN: env QXC_GREETING=hello %run_dynamic ./c_library one two > out; test $? -eq 7
// RUN: FileCheck %s < out
// RUN: %rtl_qxc %{libc_option} -FE%t -FU%t -dFAULT %s
// RUN: %run_dynamic ./c_library > out 2> err; test $? -eq 216
// RUN: FileCheck %s --check-prefix=FAULT < out
// RUN: FileCheck %s --check-prefix=FAULT-ERR < err
program c_library;
{$linklib c}

type
  TCompare = function(a, b: Pointer): LongInt; cdecl;

function strlen(s: PChar): SizeUInt; cdecl; external 'c';
function printf(format: PChar): LongInt; cdecl; varargs; external 'c';
procedure qsort(base: Pointer; count, size: SizeUInt; compare: TCompare); cdecl; external 'c';
function getenv(name: PChar): PChar; cdecl; external 'c';

function compare_longints(a, b: Pointer): LongInt; cdecl;
begin
  compare_longints := PLongInt(a)^ - PLongInt(b)^;
end;

var
  values: array[0..6] of LongInt;
  i: LongInt;
  p: PLongInt;
begin
  // CHECK: strlen 12
  writeln('strlen ', strlen('hello, world'));
  // CHECK-NEXT: arguments 2 two
  writeln('arguments ', ParamCount, ' ', ParamStr(2));
  // CHECK-NEXT: greeting hello
  writeln('greeting ', getenv('QXC_GREETING'));
  values[0] := 42;
  values[1] := -7;
  values[2] := 19;
  values[3] := 0;
  values[4] := 100000;
  values[5] := 3;
  values[6] := -250;
  qsort(@values[0], 7, SizeOf(LongInt), @compare_longints);
  // CHECK-NEXT: sorted -250 -7 0 3 19 42 100000
  write('sorted');
  for i := 0 to 6 do
    write(' ', values[i]);
  writeln;
{$ifdef FAULT}
  // FAULT: before the fault
  // FAULT-NEXT: 12345 printed
  // FAULT-ERR: Runtime error 216
  writeln('before the fault');
  printf('%d %s'#10, 12345, 'printed');
  p := nil;
  p^ := 1;
{$endif}
  // The C library's buffer is written at the end, after the program's.
  // CHECK-NEXT: 12345 printed
  // CHECK-NEXT: -42 and 7 more
  printf('%d %s'#10, 12345, 'printed');
  printf('%d and %d %s'#10, -42, 7, 'more');
  Halt(7);
end.
