// Calls of a routine to itself as its last statement become jumps back to
// its start (-OoTAILREC, part of -O2): a result assigned from the call, both
// branches of a final if with one label, and arguments that swap the
// parameters (every argument is evaluated before any parameter is set).
// Left alone: a call of another routine, a call that is not last or stands
// in a loop, a method called through its instance, and routines with a var
// or a managed parameter.  The program prints the same with and without
// the switch.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s && %run ./tail_recursion > plain.txt
// RUN: %rtl_qxc -OoTAILREC -vp -FE%t -FU%t %s > /dev/null && %run ./tail_recursion > eliminated.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt eliminated.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefix=TREE %s < tree.log
program tail_recursion;
{$mode objkzr}

type
  TCounter = class
    steps: Integer;
    procedure Run(n: Integer);
  end;

// TREE-LABEL: Run(LongInt);
// TREE-NOT:   (goton,
procedure TCounter.Run(n: Integer);
begin
  Inc(steps);
  if n > 0 then
    Self.Run(n - 1);
end;

// TREE-LABEL: Sum(Int64;Int64):Int64;
// TREE:       (labeln,
// TREE:       (goton,
// TREE-NOT:   (goton,
function Sum(n, acc: Int64): Int64;
begin
  if n = 0 then
    Result := acc
  else
    Result := Sum(n - 1, acc + n);
end;

function Twice(n: Int64): Int64;
begin
  Result := 2 * n;
end;

// TREE-LABEL: Other(Int64):Int64;
// TREE-NOT:   (goton,
function Other(n: Int64): Int64;
begin
  if n > 100 then
    Other := Twice(n)
  else begin
    Other := Other(n + 50);
    Other := Other + 1;
  end;
end;

// TREE-LABEL: Walk(LongInt;LongInt);
// TREE:       (labeln,
// TREE:       (goton,
// TREE:       (goton,
procedure Walk(a, b: LongInt);
begin
  write(a, ':', b, ' ');
  if a >= 40 then
    writeln
  else if odd(a) then
    Walk(b, a + 10)
  else
    Walk(a + 1, b);
end;

// TREE-LABEL: NotLast(LongInt);
// TREE-NOT:   (goton,
procedure NotLast(n: LongInt);
var
  i: LongInt;
begin
  if n > 0 then
    NotLast(n - 1);
  for i := 1 to n do
    if i = n then
      NotLast(0);
  write(n, ' ');
end;

// TREE-LABEL: ByReference(var LongInt;LongInt);
// TREE-NOT:   (goton,
procedure ByReference(var total: LongInt; n: LongInt);
begin
  total := total + n;
  if n > 0 then
    ByReference(total, n - 1);
end;

// TREE-LABEL: Managed(AnsiString;LongInt);
// TREE-NOT:   (goton,
procedure Managed(s: AnsiString; n: LongInt);
begin
  if n = 0 then
    writeln(s)
  else
    Managed(s + '.', n - 1);
end;

// TREE-LABEL: $main;
var
  counter: TCounter;
  total: LongInt;

begin
  writeln(Sum(10000, 0));
  writeln(Other(1));
  Walk(1, 2);
  NotLast(2);
  writeln;
  total := 0;
  ByReference(total, 10);
  writeln(total);
  Managed('x', 3);
  counter := TCounter.Create;
  counter.Run(5);
  writeln(counter.steps);
  counter.Free;
end.
// OUT:      50005000
// OUT-NEXT: 204
// OUT-NEXT: 1:2 2:11 3:11 11:13 13:21 21:23 23:31 31:33 33:41 41:43
// OUT-NEXT: 0 0 1 0 2
// OUT-NEXT: 55
// OUT-NEXT: x...
// OUT-NEXT: 6
