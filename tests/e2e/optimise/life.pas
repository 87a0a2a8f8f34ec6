// The data-flow information of routines as "tree.log" shows it under -vp:
// a loop that never ends (while true, repeat until false) has no
// successor, so nothing after it is live where it starts; a call that
// never returns likewise; an exit makes the result live, and the result
// is dead before the assignment an exit with a value becomes; loads of
// one variable share one index.  Index 0 is the first variable met.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Cn -OoDFA -vp -FE%t -FU%t %s > /dev/null
// RUN: FileCheck %s < tree.log
program life;
{$mode objkzr}

procedure print(i: Integer); external name 'print';
procedure stop(code: Integer); noreturn; external name 'stop';

function WhileTrue: Integer;
var a, b: Integer;
begin
  a := 0;
  while true do
    a := a + 1;
  b := a;
  Result := b;
end;

function RepeatFalse: Integer;
var a, b: Integer;
begin
  a := 0;
  repeat
    a := a + 1;
  until false;
  Result := b;
end;

function Exits(c: Boolean): Integer;
begin
  if c then
    exit(1);
  exit;
end;

procedure NeverReturns;
var a, b: Integer;
begin
  b := 1;
  stop(b);
  print(a);
end;

procedure SharedIndexes;
var a, b: Integer;
begin
  a := 1;
  b := a + a;
  print(b);
end;

begin
end.

// The result is index 0 of each function; a is 1.
// CHECK-LABEL: WhileTrue:LongInt;
// CHECK:       blockn(19,1) Life: 0 Def:  Use:
// CHECK:       whilerepeatn(21,3) Life: 0,1 Def:  Use:  Successor: nil
// CHECK:       assignn(22,5) Life: 0,1 Def: 1 Use: 1 Successor: whilerepeatn(21,3)
// CHECK-NOT:   ({{23|24}},
// CHECK:       {{^[*]+$}}
// CHECK-LABEL: RepeatFalse:LongInt;
// CHECK:       blockn(29,1) Life: 0 Def:  Use:
// CHECK:       whilerepeatn(31,3) Life: 0,1 Def:  Use:  Successor: nil
// CHECK-NOT:   (34,
// CHECK:       {{^[*]+$}}
// CHECK-LABEL: Exits(Boolean):LongInt;
// CHECK:       ifn(39,3) Life: 0,1 Def:  Use: 1 Successor: statementn(41,3)
// CHECK:       assignn(40,12) Life:  Def: 0 Use:  Successor: statementn(40,5)
// CHECK:       exitn(40,5) Life: 0 Def:  Use: 0 Successor: nil
// CHECK:       exitn(41,3) Life: 0 Def:  Use: 0 Successor: nil
// b is index 0, and a, read only after the call, gets none.
// CHECK-LABEL: NeverReturns;
// CHECK:       assignn(47,3) Life:  Def: 0 Use:  Successor: statementn(48,3)
// CHECK:       calln(48,3) Life: 0 Def:  Use: 0 Successor: nil
// CHECK-NOT:   (49,
// CHECK:       {{^[*]+$}}
// CHECK-LABEL: SharedIndexes;
// CHECK:       assignn(55,3) Life:  Def: 1 Use:  Successor: statementn(56,3)
// CHECK:       assignn(56,3) Life: 1 Def: 0 Use: 1 Successor: statementn(57,3)
// CHECK:       calln(57,3) Life: 0 Def:  Use: 0 Successor: nothingn(54,1)
