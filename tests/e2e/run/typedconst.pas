// Programs read typed constants of each kind from their data: integers,
// characters, reals, sets, short strings, character pointers, records
// linked through the addresses of other constants, dynamic and bit-packed
// arrays, and routine-variable constants that are called.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./typedconst | FileCheck %s
program typedconst;
{$mode objkzr}
{$I helper.inc}

type
  PNode = ^TNode;
  TNode = record
    value: LongInt;
    next: PNode;
  end;
  TStep = function(v: Int64): Int64;
  TColor = (Red, Green, Blue);

function twice(v: Int64): Int64;
begin
  twice := v * 2
end;

function negated(v: Int64): Int64;
begin
  negated := -v
end;

const
  count: LongInt = -42;
  big: Int64 = 1234567890123;
  letter: Char = 'Q';
  ratio: Double = 2.5;
  color: TColor = Blue;
  colors: set of TColor = [Red, Blue];
  name: string[5] = 'ab';
  text: PChar = 'hello';
  third: TNode = (value: 3; next: nil);
  second: TNode = (value: 2; next: @third);
  first: TNode = (value: 1; next: @second);
  numbers: array of LongInt = (7, 8, 9);
  packed3: bitpacked array[0..3] of 0..7 = (1, 2, 3, 4);
  steps: array[0..1] of TStep = (@twice, @negated);

var
  node: PNode;
  i: LongInt;
  initialised: Int64 = 99;

begin
  print_int(count);
  print_int(big);
  print_char(letter);
  print_double(ratio);
  print_int(Ord(color));
  print_bytes(colors, 1);
  print_bytes(name, 6);
  print_pchar(text);
  // CHECK:      -42
  // CHECK-NEXT: 1234567890123
  // CHECK-NEXT: Q2500
  // CHECK-NEXT: 2
  // CHECK-NEXT: 5
  // CHECK-NEXT: 2 97 98 0 32 32
  // CHECK-NEXT: [hello]
  node := @first;
  while node <> nil do
  begin
    print_int(node^.value);
    node := node^.next
  end;
  // CHECK-NEXT: 1
  // CHECK-NEXT: 2
  // CHECK-NEXT: 3
  for i := 0 to 2 do
    print_int(numbers[i]);
  print_int(Length(numbers));
  // CHECK-NEXT: 7
  // CHECK-NEXT: 8
  // CHECK-NEXT: 9
  // CHECK-NEXT: 3
  print_bytes(packed3, 2);
  // CHECK-NEXT: 209 8
  print_int(steps[0](21));
  print_int(steps[1](5));
  print_int(initialised)
  // CHECK-NEXT: 42
  // CHECK-NEXT: -5
  // CHECK-NEXT: 99
end.
