// 64-bit Booleans that only their high half makes true, branched on from
// memory, from a local, from a function result and inside Boolean
// operators (short-circuit, or at -O2 both sides evaluated and combined in
// both halves): each is true, and the one whose halves are both 0 is false.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./booleans_64bit | FileCheck %s
program booleans_64bit;
{$mode objkzr}
{$I helper.inc}

var
  q: QWordBool;
  b: Boolean64;

function high_only: QWordBool;
begin
  result := QWordBool($100000000)
end;

procedure locals;
var
  l: QWordBool;
begin
  l := high_only;
  if l then print_int(1) else print_int(0);
  l := QWordBool(0);
  if l then print_int(1) else print_int(0)
end;

begin
  q := QWordBool($100000000);
  if q then print_int(1) else print_int(0);
  b := Boolean64($8000000000000000);
  if b then print_int(1) else print_int(0);
  if high_only then print_int(1) else print_int(0);
  // CHECK:      1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  locals;
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  while high_only do begin
    print_int(2);
    break
  end;
  if q and high_only then print_int(3) else print_int(0);
  q := QWordBool(0);
  if q or high_only then print_int(4) else print_int(0);
  if q then print_int(1) else print_int(0)
  // CHECK-NEXT: 2
  // CHECK-NEXT: 3
  // CHECK-NEXT: 4
  // CHECK-NEXT: 0
end.
