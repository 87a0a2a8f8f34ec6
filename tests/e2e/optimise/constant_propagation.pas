// After x := constant the reads of x in the statements that follow become
// the constant under -OoCONSTPROP (part of -O3), and the simplification
// folds what became constant: y := x + 1 becomes y := 6, and Inc(x) is
// expanded so that the next round propagates x + 1.  Propagation stops at
// a branch that writes x, at a while loop, at a call (a global may change
// there) and inside a for loop's body; it never starts from a variable
// whose address is taken or from a var parameter.  The program prints the
// same with and without the switch.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s && %run ./constant_propagation > plain.txt
// RUN: %rtl_qxc -OoCONSTPROP -vp -FE%t -FU%t %s > /dev/null && %run ./constant_propagation > propagated.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt propagated.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefix=TREE %s < tree.log
// A value that Write passes as it is takes the position of the call (column
// 3: on i386, whose helper takes the native integer); one converted to the
// helper's type keeps its own (12).
program constant_propagation;
{$mode objkzr}

var
  g: LongInt;
  other: LongInt;

procedure Show(n: LongInt);
begin
  writeln('g=', g, ' n=', n);
  g := g + 1;
end;

// TREE-LABEL: Straight(Boolean):LongInt;
function Straight(c: Boolean): LongInt;
var
  x, y, z: LongInt;
  s, t: AnsiString;
begin
  x := 5;
  // TREE: symbol = Y
  // TREE-NEXT: )
  // TREE-NEXT: (ordconstn, {{.*}}pos = ([[@LINE+2]],
  // TREE-NEXT: value = 6
  y := x + 1;
  Inc(x);
  // TREE: symbol = Z
  // TREE-NEXT: )
  // TREE-NEXT: (ordconstn, {{.*}}pos = ([[@LINE+2]],
  // TREE-NEXT: value = 12
  z := x * 2;
  s := 'abc';
  t := s + s;
  writeln(y, ' ', z, ' ', t, ' ', Length(s), ' ', s[2]);
  x := 5;
  if c then x := 6;
  // TREE: (loadn, {{.*}}pos = ([[@LINE+3]],8)
  // TREE-NEXT: nil
  // TREE-NEXT: symbol = X
  y := x;
  writeln(y);
  x := 7;
  while x < 9 do Inc(x);
  writeln(x);
  x := 3;
  for y := x to x + 2 do z := z + y;
  writeln(z);
  g := 4;
  Show(g);
  // TREE: (loadn, {{.*}}pos = ([[@LINE+3]],{{3|12}})
  // TREE-NEXT: nil
  // TREE-NEXT: symbol = G
  writeln(g);
  Result := x;
end;

// TREE-LABEL: Pointers;
// TREE: (loadn, {{.*}}pos = ([[@LINE+11]],{{3|12}})
// TREE-NEXT: nil
// TREE-NEXT: symbol = X
procedure Pointers;
var
  x: LongInt;
  p: ^LongInt;
begin
  x := 1;
  p := @x;
  p^ := 9;
  writeln(x);
end;

// TREE-LABEL: ByRef(var LongInt;LongInt);
// TREE: (loadn, {{.*}}pos = ([[@LINE+8]],{{3|12}})
// TREE-NEXT: nil
// TREE-NEXT: symbol = V
procedure ByRef(var v: LongInt; w: LongInt);
begin
  v := 2;
  other := 3;
  w := 4;
  writeln(v, ' ', w, ' ', other);
end;

var
  r: LongInt;
begin
  r := Straight(True);
  writeln(r);
  r := Straight(False);
  writeln(r);
  Pointers;
  ByRef(other, 1);
  ByRef(r, 1);
end.
// OUT:      6 12 abcabc 3 b
// OUT-NEXT: 6
// OUT-NEXT: 9
// OUT-NEXT: 24
// OUT-NEXT: g=4 n=4
// OUT-NEXT: 5
// OUT-NEXT: 3
// OUT-NEXT: 6 12 abcabc 3 b
// OUT-NEXT: 5
// OUT-NEXT: 9
// OUT-NEXT: 24
// OUT-NEXT: g=4 n=4
// OUT-NEXT: 5
// OUT-NEXT: 3
// OUT-NEXT: 9
// OUT-NEXT: 3 4 3
// OUT-NEXT: 2 4 3
