// Under -OoCSE (part of -O2) a subexpression that occurs more than once in
// one assignment or condition made only of operations without side effects
// is computed once into a temporary: x * y in (x * y) + (x * y), Sqrt(d * d)
// twice, Length(s) twice, the left conjunction of (p and q) or (p and q),
// and records and arrays by their address (arr[i] in three statements of a
// loop body, each statement by itself).  Left alone: expressions with calls
// (Calls(n) + Calls(n) calls twice), and an operand that short-circuit
// evaluation may skip ((p or (x * y > 10)) and (x * y > 10)).  A chain of
// integer additions with a call in it is re-associated so that its other
// operands meet.  The program prints the same with and without the switch.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s && %run ./common_subexpressions > plain.txt
// RUN: %rtl_qxc -OoCSE -vp -FE%t -FU%t %s > /dev/null && %run ./common_subexpressions > shared.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt shared.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefix=TREE %s < tree.log
program common_subexpressions;
{$mode objkzr}

type
  TPoint = record
    x, y, z: LongInt;
  end;
  TRec = record
    name: AnsiString;
    v: LongInt;
  end;

var
  gp: TPoint;
  arr: array[1..5] of TPoint;
  recs: array[1..3] of TRec;

function Calls(var n: LongInt): LongInt;
begin
  Inc(n);
  Result := n;
end;

// TREE-LABEL: Values(LongInt;LongInt;Double;Boolean;Boolean);
procedure Values(x, y: LongInt; d: Double; p, q: Boolean);
var
  a, b, n, i: LongInt;
  e: Double;
  s: AnsiString;
begin
  // TREE: (tempcreaten, {{.*}}pos = ([[@LINE+3]],8)
  // TREE: (temprefn, {{.*}}pos = ([[@LINE+2]],8)
  // TREE: (temprefn, {{.*}}pos = ([[@LINE+1]],18)
  a := (x * y) + (x * y);
  b := (x * y + 3) * (x * y + 3) - (x * y);
  writeln(a, ' ', b);
  e := Sqrt(d * d) + Sqrt(d * d);
  writeln(e:0:3);
  n := 0;
  // TREE-NOT: (tempcreaten, {{.*}}pos = ([[@LINE+1]],
  a := Calls(n) + Calls(n);
  writeln(a, ' ', n);
  s := 'hello';
  a := Length(s) * Length(s);
  writeln(a);
  // TREE: (ifn,
  // TREE-NOT: (tempcreaten, {{.*}}pos = ([[@LINE+1]],{{([0-9]|[1-3][0-9])}})
  if (p or (x * y > 10)) and (x * y > 10) then writeln('both') else writeln('not both');
  // TREE: (tempcreaten, {{.*}}pos = ([[@LINE+1]],{{([0-9]|[1-3][0-9])}})
  if (p and (x + y > 3)) or (p and (x + y > 3)) then writeln('yes') else writeln('no');
  for i := 1 to 5 do begin
    arr[i].x := i * x;
    // TREE: (tempcreaten, {{.*}}pos = ([[@LINE+3]],
    // TREE: (derefn, {{.*}}pos = ([[@LINE+2]],
    // TREE: (derefn, {{.*}}pos = ([[@LINE+1]],
    arr[i].y := arr[i].x + arr[i].x;
    arr[i].z := arr[i].y * arr[i].x;
  end;
  gp.x := gp.y + gp.z;
  gp.y := arr[2].x * arr[2].y + arr[2].x;
  writeln(arr[3].x, ' ', arr[3].y, ' ', arr[3].z, ' ', gp.y);
  recs[2].name := 'n' + recs[1].name;
  recs[2].v := recs[2].v + recs[2].v + Length(recs[2].name);
  writeln(recs[2].name, ' ', recs[2].v);
  a := Calls(n) + x + y + x + y;
  writeln(a);
  writeln(q and (x > y) and (x > y));
end;

var
  i: LongInt;
begin
  gp.y := 2;
  gp.z := 3;
  recs[1].name := 'abc';
  recs[2].v := 4;
  for i := 1 to 2 do begin
    Values(3, 4 + i, 2.5, i = 1, i = 2);
    Values(1, 2, -1.5, False, True);
  end;
end.
// OUT:      30 309
// OUT-NEXT: 5.000
// OUT-NEXT: 3 2
// OUT-NEXT: 25
// OUT-NEXT: both
// OUT-NEXT: yes
// OUT-NEXT: 9 18 162 78
// OUT-NEXT: nabc 12
// OUT-NEXT: 19
// OUT-NEXT: FALSE
// OUT-NEXT: 4 23
// OUT-NEXT: 3.000
// OUT-NEXT: 3 2
// OUT-NEXT: 25
// OUT-NEXT: not both
// OUT-NEXT: no
// OUT-NEXT: 3 6 18 10
// OUT-NEXT: nabc 28
// OUT-NEXT: 9
// OUT-NEXT: FALSE
// OUT-NEXT: 36 423
// OUT-NEXT: 5.000
// OUT-NEXT: 3 2
// OUT-NEXT: 25
// OUT-NEXT: both
// OUT-NEXT: no
// OUT-NEXT: 9 18 162 78
// OUT-NEXT: nabc 60
// OUT-NEXT: 21
// OUT-NEXT: FALSE
// OUT-NEXT: 4 23
// OUT-NEXT: 3.000
// OUT-NEXT: 3 2
// OUT-NEXT: 25
// OUT-NEXT: not both
// OUT-NEXT: no
// OUT-NEXT: 3 6 18 10
// OUT-NEXT: nabc 124
// OUT-NEXT: 9
// OUT-NEXT: FALSE
