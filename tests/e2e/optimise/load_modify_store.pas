// Assignments of x op y to x become in-place intrinsics under
// -OoUSELOADMODIFYSTORE: Inc and Dec (also from Succ and Pred, and from a
// sum of the operands the other way round), and-, or- and xor-assignments
// with the operand first in their arguments, negation and not in place,
// and the same when the operation is done in a wider integer and narrowed
// back to a Byte.  What stays: k - i (not commutative), a target whose
// index calls a routine, Booleans and reals, and everything under range or
// overflow checking.  On i386 shifts become in-place shifts too.  The
// program prints the same with and without the switch.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s && %run ./load_modify_store > plain.txt
// RUN: %rtl_qxc -OoUSELOADMODIFYSTORE -vp -FE%t -FU%t %s > /dev/null && %run ./load_modify_store > rewritten.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt rewritten.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefixes=TREE,TREE-%cpu %s < tree.log
program load_modify_store;
{$mode objkzr}

var
  calls: Integer;

function index(j: Integer): Integer;
begin
  Inc(calls);
  Result := j;
end;

// TREE-LABEL: Shapes;
procedure Shapes;
var
  i, k: LongInt;
  b: Byte;
  flags, mask: LongWord;
  a: array[0..3] of LongInt;
  c: Boolean;
  r: Double;
begin
  i := 10;
  k := 3;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_inc_x
  i := i + 1;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_dec_x
  i := i - k;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_inc_x
  i := k + i;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],
  i := k - i;
  writeln(i);
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_inc_x
  i := Succ(i);
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_dec_x
  i := Pred(i);
  writeln(i);
  flags := $F0;
  mask := $0F;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_or_assign_x_y
  flags := flags or mask;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_xor_assign_x_y
  flags := flags xor 1;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_and_assign_x_y
  flags := $3C and flags;
  writeln(flags);
  b := 255;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_inc_x
  b := Byte(b + 1);
  writeln(b);
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_neg_assign_x
  i := -i;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_not_assign_x
  k := not k;
  writeln(i, ' ', k);
  a[1] := 5;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],{{[0-9]+}}){{.*}}inlinenumber = in_inc_x
  a[1] := a[1] + 2;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],
  a[index(1)] := a[index(1)] + 1;
  writeln(a[1], ' ', calls);
  c := True;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],
  c := c and False;
  r := 1.5;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],
  r := r + 1;
  writeln(c, ' ', r:0:1);
  // TREE-i386: (inlinen, {{.*}}pos = ([[@LINE+3]],{{[0-9]+}}){{.*}}inlinenumber = in_shl_assign_x_y
  // TREE-aarch64: (assignn, {{.*}}pos = ([[@LINE+2]],
  // TREE-powerpc64: (assignn, {{.*}}pos = ([[@LINE+1]],
  flags := flags shl 2;
  writeln(flags);
end;
// TREE-LABEL: Checked;

{$R+}{$Q+}
// TREE-NOT: inlinenumber = in_
procedure Checked;
var
  i: LongInt;
  b: Byte;
begin
  i := 1;
  i := i + 1;
  b := 7;
  b := b - 1;
  i := -i;
  writeln(i, ' ', b);
end;
{$R-}{$Q-}

begin
  Shapes;
  Checked;
end.
// OUT:      -8
// OUT-NEXT: -8
// OUT-NEXT: 60
// OUT-NEXT: 0
// OUT-NEXT: 8 -4
// OUT-NEXT: 8 2
// OUT-NEXT: FALSE 2.5
// OUT-NEXT: 240
// OUT-NEXT: -2 6
