// The debugger shows every kind of parameter with its value: a record, an
// array and a short string passed by value (which the callee copies into
// its frame on i386 and, for the array and the string, on PowerPC64: the
// location is the copy itself, not an address to follow), an open array
// (the address of its copy, through which the elements read), its high
// bound and a var parameter; the same for a cdecl routine.  i386 programs
// run on the machine, the others under the emulator's debugger stub.
// REQUIRES: rtl, gdb-multiarch
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -g -FU%t -FE%t %s
// RUN: %run %t/gdb_parameters | FileCheck %s --check-prefix=OUT
// OUT: 25 25
// OUT-NEXT: 46 46
// RUN: %{unoptimised} %{inputs}/debug_program.sh %cpu %t/gdb_parameters -ex 'break SHOW' -ex 'break SHOW_C' \
// RUN:   -ex continue -ex 'info args' -ex 'print open[2]' -ex continue -ex 'info args' -ex kill | FileCheck %s
program gdb_parameters;

type
  TRec = record
    a, b, c: LongInt;
  end;
  TArr = array[1..4] of LongInt;

function show(r: TRec; arr: TArr; s: ShortString; open: array of LongInt; var v: LongInt): LongInt;
begin
  // CHECK: Breakpoint 1, SHOW {{.*}} at {{.*}}gdb_parameters.pas:[[@LINE+1]]
  v := r.a + arr[2] + Length(s) + open[1];
  // CHECK: R = {A = 11, B = 22, C = 33}
  // CHECK-NEXT: ARR = {1, 2, 3, 4}
  // CHECK-NEXT: S = 'text'
  // CHECK-NEXT: OPEN = 0x{{[0-9a-f]+}}
  // CHECK-NEXT: highOPEN = 2
  // CHECK-NEXT: V = 5
  // CHECK-NEXT: $1 = 9
  show := v;
end;

function show_c(r: TRec; arr: TArr; s: ShortString; var v: LongInt): LongInt; cdecl;
begin
  // CHECK: Breakpoint 2, SHOW_C {{.*}} at {{.*}}gdb_parameters.pas:[[@LINE+1]]
  v := r.c + arr[4] + Length(s);
  // CHECK: R = {A = 11, B = 22, C = 33}
  // CHECK-NEXT: ARR = {1, 2, 3, 4}
  // CHECK-NEXT: S = 'more text'
  // CHECK-NEXT: V = 25
  show_c := v;
end;

var
  rec: TRec;
  a: TArr;
  total: LongInt;
  items: array[0..2] of LongInt;
begin
  rec.a := 11;
  rec.b := 22;
  rec.c := 33;
  a[1] := 1;
  a[2] := 2;
  a[3] := 3;
  a[4] := 4;
  items[0] := 7;
  items[1] := 8;
  items[2] := 9;
  total := 5;
  writeln(show(rec, a, 'text', items, total), ' ', total);
  writeln(show_c(rec, a, 'more text', total), ' ', total);
end.
