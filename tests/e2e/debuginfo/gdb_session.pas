// A program compiled with -g debugged under the emulator: a breakpoint on a
// source line stops there, the locals and parameters print with their
// values (an integer, a double, a short and an ansi string, a record field,
// an array element and a class field), the backtrace names the three
// nested calls and `next` steps to the following source line.
// REQUIRES: rtl, gdb-multiarch, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -g -FU%t -FE%t %s
// RUN: %{unoptimised} %{inputs}/debug_under_qemu.sh %run %t/gdb_session \
// RUN:   -ex 'break gdb_session.pas:40' -ex continue -ex 'info locals' -ex 'print count' \
// RUN:   -ex 'print ratio' -ex 'print stext' -ex 'print atext' -ex 'print pt.y' -ex 'print arr[3]' \
// RUN:   -ex 'print box.size' -ex bt -ex next -ex kill | FileCheck %s
program gdb_session;
{$mode objkzr}

type
  TPoint = record
    x, y: LongInt;
  end;
  TBox = class
    size: LongInt;
  end;

var
  box: TBox;

procedure innermost(count: LongInt; ratio: Double);
var
  stext: ShortString;
  atext: AnsiString;
  pt: TPoint;
  arr: array[1..4] of LongInt;
begin
  stext := 'short text';
  atext := 'ansi text';
  pt.x := count;
  pt.y := count * 2;
  arr[3] := 33;
  // CHECK: Breakpoint 1, INNERMOST (COUNT=7, RATIO=2.5) at {{.*}}gdb_session.pas:40
  writeln(stext, atext, pt.x, arr[3], ratio:0:1);
  writeln('done');
end;

procedure middle(n: LongInt);
begin
  innermost(n, 2.5);
end;

procedure outer;
begin
  middle(7);
end;

begin
  box := TBox.create;
  box.size := 12;
  outer;
  box.free;
end.

// CHECK: STEXT = 'short text'
// CHECK: ATEXT = {{.*}}'ansi text'
// CHECK: PT = {X = 7, Y = 14}
// CHECK: $1 = 7
// CHECK-NEXT: $2 = 2.5
// CHECK-NEXT: $3 = 'short text'
// CHECK-NEXT: $4 = {{.*}}'ansi text'
// CHECK-NEXT: $5 = 14
// CHECK-NEXT: $6 = 33
// CHECK: $7 = 12
// CHECK: #0 {{.*}}INNERMOST
// CHECK-NEXT: #1 {{.*}}MIDDLE (N=7)
// CHECK-NEXT: #2 {{.*}}OUTER
// CHECK-NEXT: #3 {{.*}}main
// CHECK: 41{{[[:space:]]+}}writeln('done');
