// Inc and Dec of 64-bit variables carry and borrow between the two words
// of a 32-bit processor: across zero, across 2^32, by constants that need
// both words, by Int64, LongInt and QWord variables, and in every place a
// variable lives: a global, a local (a register variable at -O2), a var
// parameter, an array element and a record field.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./inc_dec_64bit | FileCheck %s
program inc_dec_64bit;
{$mode objkzr}
{$I helper.inc}

type
  TCounter = record
    tag: LongInt;
    count: Int64;
  end;

var
  g: Int64;
  q: QWord;
  cells: array[0..2] of Int64;
  counter: TCounter;
  by64: Int64;
  by32: LongInt;

// Every form of the step on one variable, the values on one line.
procedure steps(var v: Int64);
begin
  v := -2;
  Inc(v, 3);
  print_part(v);
  Dec(v, 5);
  print_part(v);
  v := $FFFFFFFF;
  Inc(v);
  print_part(v);
  Dec(v);
  print_part(v);
  Inc(v, $100000002);
  print_part(v);
  Dec(v, -$100000000);
  print_part(v);
  Inc(v, by64);
  print_part(v);
  Dec(v, by32);
  print_int(v)
end;

procedure local_steps;
var v: Int64;
begin
  v := -2;
  Inc(v, 3);
  print_int(v);
  v := $FFFFFFFF;
  Inc(v);
  print_int(v);
  Inc(v, by64);
  Dec(v, by32);
  print_int(v);
  Dec(v, $100000000);
  print_int(v)
end;

begin
  by64 := -$300000000;
  by32 := -7;
  steps(g);
  steps(cells[1]);
  steps(counter.count);
  // CHECK-COUNT-3: {{^}}1 -4 4294967296 4294967295 8589934593 12884901889 1 8{{$}}

  local_steps;
  // CHECK-NEXT: 1
  // CHECK-NEXT: 4294967296
  // CHECK-NEXT: -8589934585
  // CHECK-NEXT: -12884901881

  g := -1;
  Inc(g);
  print_int(g);
  Dec(g);
  print_int(g);
  cells[2] := 0;
  Dec(cells[2], by32);
  Dec(cells[2], 8);
  print_int(cells[2]);
  counter.count := $7FFFFFFF;
  Inc(counter.count, by32 + 9);
  print_int(counter.count);
  q := $FFFFFFFF;
  Inc(q, $FFFFFFFF);
  print_int(Int64(q));
  Dec(q, QWord($100000000));
  print_int(Int64(q))
  // CHECK-NEXT: 0
  // CHECK-NEXT: -1
  // CHECK-NEXT: -1
  // CHECK-NEXT: 2147483649
  // CHECK-NEXT: 8589934590
  // CHECK-NEXT: 4294967294
end.
