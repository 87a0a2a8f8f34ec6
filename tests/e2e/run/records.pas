// Records of 3, 16 and 24 bytes run by value: copied between variables,
// passed in registers (3 and 16 bytes) or by address (24 bytes), and a
// value parameter is the callee's own copy.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./records | FileCheck %s
// The same module through the GNU assembler: the same output and code.
// RUN: mkdir -p as && %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: %run ./as/records | FileCheck %s
// RUN: %{i386_same_code} records.o as/records.o
program records;
{$mode objkzr}
{$I helper.inc}

type
  T3 = record a, b, c: Byte; end;
  T16 = record a, b: Int64; end;
  T24 = record a, b, c: Int64; end;

var
  a3, b3: T3;
  a16, b16: T16;
  a24, b24: T24;

procedure show3(r: T3);
begin
  print_bytes(r, 3)
end;

procedure show16(r: T16);
begin
  print_bytes(r, 16)
end;

// The parameter is the routine's own copy: overwriting it leaves the
// caller's record as it was.
procedure overwrite3(r: T3);
begin
  fill_bytes(r, 3, 90);
  print_bytes(r, 3)
end;

procedure overwrite24(r: T24);
begin
  fill_bytes(r, 24, 200);
  print_bytes(r, 3)
end;

// A record passed on by value from a value parameter.
procedure pass_on24(r: T24);
begin
  overwrite24(r);
  print_bytes(r, 24)
end;

begin
  fill_bytes(a3, 3, 1);
  b3 := a3;
  show3(b3);
  overwrite3(a3);
  print_bytes(a3, 3);
  // CHECK:      1 2 3
  // CHECK-NEXT: 90 91 92
  // CHECK-NEXT: 1 2 3
  fill_bytes(a16, 16, 10);
  b16 := a16;
  show16(b16);
  // CHECK-NEXT: 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25
  fill_bytes(a24, 24, 30);
  b24 := a24;
  pass_on24(b24);
  print_bytes(b24, 3)
  // CHECK-NEXT: 200 201 202
  // CHECK-NEXT: 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53
  // CHECK-NEXT: 30 31 32
end.
