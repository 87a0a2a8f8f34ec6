// A goto out of a nested routine lands in the activation of its label's
// routine that the nested routine belongs to, and that activation's locals
// and parameters hold the values they had when the nested routine was
// called, also at -O2 where they would otherwise live in registers: from a
// recursion three deep, from a routine nested two deep, and back to a
// label of the main program.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./nonlocal_goto_registers | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./nonlocal_goto_registers | FileCheck --match-full-lines %s
// CHECK:escaped 3 a=30 b=300 c=10
// CHECK-NEXT:in 2 got -3 a=20 b=200 c=9
// CHECK-NEXT:in 1 got 229 a=10 b=100 c=8
// CHECK-NEXT:walk 118
// CHECK-NEXT:at 5 d=3 x=9 y=15
// CHECK-NEXT:sub -3 x=6 y=10
// CHECK-NEXT:sub 16 x=3 y=5
// CHECK-NEXT:outer 8
// CHECK-NEXT:j=15 k=30
{$mode iso}
program nonlocal_goto_registers(output);
label 9;
var
  i, j, k, r: integer;

function walk(depth: integer): integer;
label 1, 2;
var
  a, b, c, got: integer;

  procedure leave;
  begin
    goto 1
  end;

begin
  a := depth * 10;
  b := depth * 100;
  c := depth + 7;
  if depth < 3 then
  begin
    got := walk(depth + 1);
    writeln('in ', depth:1, ' got ', got:1, ' a=', a:1, ' b=', b:1, ' c=', c:1)
  end
  else
    leave;
  walk := a + b + c;
  goto 2;
1:
  writeln('escaped ', depth:1, ' a=', a:1, ' b=', b:1, ' c=', c:1);
  walk := -depth;
2:
end;

function outer(d: integer): integer;
label 5, 6;
var
  x, y, got: integer;

  procedure mid;
    procedure deep;
    begin
      if d > 1 then goto 5
    end;
  begin
    deep
  end;

begin
  x := d * 3;
  y := d * 5;
  if d < 3 then
  begin
    got := outer(d + 1);
    writeln('sub ', got:1, ' x=', x:1, ' y=', y:1)
  end
  else
    mid;
  outer := x + y;
  goto 6;
5:
  writeln('at 5 d=', d:1, ' x=', x:1, ' y=', y:1);
  outer := -d;
6:
end;

procedure bail(n: integer);
begin
  if n > 2 then goto 9;
  bail(n + 1)
end;

begin
  r := walk(1);
  writeln('walk ', r:1);
  r := outer(1);
  writeln('outer ', r:1);
  j := 0;
  for i := 1 to 5 do j := j + i;
  k := j * 2;
  bail(0);
  writeln('not reached');
9:
  writeln('j=', j:1, ' k=', k:1)
end.
