// Counting loops with constant bounds and a small body become copies of
// their body under -OoLOOPUNROLL (part of -O3), the loop variable replaced
// by its value in each and set to the last value after them: 1 to 4 upwards,
// 4 downto 1 downwards.  Loops stay loops when they run too often for their
// body (1 to 100), when they never run (5 to 3), when their body jumps
// (continue, break, exit) or when optimising for size.  The program prints
// the same with and without the switch.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s && %run ./loop_unrolling > plain.txt
// RUN: %rtl_qxc -OoLOOPUNROLL -vp -FE%t -FU%t %s > /dev/null && %run ./loop_unrolling > unrolled.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt unrolled.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefix=TREE %s < tree.log
// RUN: %rtl_qxc -OoLOOPUNROLL -Os -vp -FE%t -FU%t %s > /dev/null && %run ./loop_unrolling > size.txt
// RUN: diff plain.txt size.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefix=SIZE %s < tree.log
program loop_unrolling;
{$mode objkzr}

var
  s: LongInt;

// TREE-LABEL: Unrolled;
// SIZE-LABEL: Unrolled;
procedure Unrolled;
var
  i: LongInt;
  a: array[1..4] of LongInt;
begin
  s := 0;
  // TREE-NOT: (whilerepeatn,
  // TREE: (ordconstn, {{.*}}pos = ([[@LINE+10]],7)
  // TREE-NEXT: value = 3
  // TREE: (ordconstn, {{.*}}pos = ([[@LINE+8]],7)
  // TREE-NEXT: value = 6
  // TREE: (ordconstn, {{.*}}pos = ([[@LINE+6]],7)
  // TREE-NEXT: value = 9
  // TREE: (ordconstn, {{.*}}pos = ([[@LINE+4]],7)
  // TREE-NEXT: value = 12
  // TREE-NOT: (whilerepeatn,
  // SIZE: (whilerepeatn,
  for i := 1 to 4 do s := s + i * 3;
  writeln(s, ' ', i);
  for i := 4 downto 1 do a[5 - i] := i;
  writeln(a[1], a[2], a[3], a[4], ' ', i);
end;

// TREE-LABEL: Kept;
// TREE-COUNT-3: (whilerepeatn,
// TREE-NOT: (whilerepeatn,
// TREE-LABEL: $main;
procedure Kept;
var
  i: LongInt;
begin
  for i := 1 to 100 do s := s + 1;
  writeln(s, ' ', i);
  for i := 5 to 3 do s := 0;
  writeln(s);
  for i := 1 to 3 do begin if i = 2 then continue; s := s + i end;
  for i := 1 to 3 do if i = s then exit;
  writeln(s);
end;

begin
  Unrolled;
  Kept;
end.
// OUT:      30 4
// OUT-NEXT: 4321 1
// OUT-NEXT: 130 100
// OUT-NEXT: 130
// OUT-NEXT: 134
