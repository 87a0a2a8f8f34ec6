// Set membership run over every value in and around the members: a Byte
// against a constant set of three parts is tested by comparisons, with no
// set data; six separate members by a bit test, or by comparisons when
// optimising for size; all of 0..255 by one jump; elements outside a set's
// range, negative ones too, are not members.  Each line shows the values
// of the loop as 1 (member) or 0.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./sets | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefixes=ASM,ASM-SPEED %s < sets.s
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a -Os %s
// RUN: %run ./sets | FileCheck %s
// RUN: %{unoptimised} %{aarch64_filecheck} --check-prefixes=ASM,ASM-SIZE %s < sets.s
program sets;
{$mode objkzr}
{$I helper.inc}

type
  TSmall = 0..20;
  TColour = (red, green, blue, cyan, magenta);

var
  i: LongInt;
  small: set of TSmall;
  colours: set of TColour;

procedure flag(b: Boolean);
begin
  if b then print_char('1') else print_char('0')
end;

procedure three_parts(x: Byte);
begin
  flag(x in [1, 3, 5..9])
end;
// ASM-LABEL:  {{^}}P$SETS_$$_THREE_PARTS$
// ASM:        cmp w{{[0-9]+}},#1
// ASM-NEXT:   b.eq
// ASM-NEXT:   cmp w{{[0-9]+}},#3
// ASM-NEXT:   b.eq
// ASM-NEXT:   sub w{{[0-9]+}},w{{[0-9]+}},#5
// ASM-NEXT:   cmp w{{[0-9]+}},#5
// ASM-NEXT:   b.{{lo|cc}}
// ASM-NEXT:   b
// ASM:        ret

// Six parts are more than a speed build tests one by one.
procedure six_members(x: LongInt);
begin
  flag(x in [0, 2, 4, 6, 8, 10])
end;
// ASM-LABEL:     {{^}}P$SETS_$$_SIX_MEMBERS$
// ASM-SPEED-NOT: cmp {{[wx][0-9]+}},#10{{$}}
// ASM-SIZE:      cmp w{{[0-9]+}},#8
// ASM-SIZE-NEXT: b.eq
// ASM-SIZE-NEXT: cmp w{{[0-9]+}},#10
// ASM-SIZE-NEXT: b.eq
// ASM:           ret

procedure six_byte_members(x: Byte);
begin
  flag(x in [0, 2, 4, 6, 8, 10])
end;

procedure all_bytes(x: Byte);
begin
  flag(x in [0..255])
end;
// ASM-LABEL: {{^}}P$SETS_$$_ALL_BYTES$
// ASM-NOT:   cmp
// ASM:       ret

// A set of 32 bytes in memory, the element reaching beyond it on both sides.
procedure large(x: LongInt);
begin
  flag(x in [3, 7, 9, 100, 200, 250, 255])
end;

procedure in_variable(x: LongInt);
begin
  flag(x in small)
end;

procedure in_colours(c: TColour);
begin
  flag(c in colours)
end;

begin
  i := 0;
  while i <= 12 do begin three_parts(i); i := i + 1 end;
  three_parts(255);
  print_char(#10);
  // CHECK:      01010111110000

  six_members(-64);
  six_members(-32);
  six_members(-30);
  six_members(-2);
  six_members(-1);
  i := 0;
  while i <= 11 do begin six_members(i); i := i + 1 end;
  six_members(32);
  six_members(34);
  six_members(64);
  six_members(2147483647);
  six_members(-2147483647 - 1);
  print_char(#10);
  // CHECK-NEXT: 0000010101010101000000

  i := 0;
  while i <= 11 do begin six_byte_members(i); i := i + 1 end;
  six_byte_members(32);
  six_byte_members(34);
  six_byte_members(130);
  six_byte_members(255);
  print_char(#10);
  // CHECK-NEXT: 1010101010100000

  all_bytes(0);
  all_bytes(128);
  all_bytes(255);
  print_char(#10);
  // CHECK-NEXT: 111

  large(-253);
  large(-1);
  large(3);
  large(4);
  large(200);
  large(255);
  large(256);
  large(259);
  large(456);
  print_char(#10);
  // CHECK-NEXT: 001011000

  small := [1, 20];
  in_variable(-31);
  in_variable(-1);
  in_variable(0);
  in_variable(1);
  in_variable(20);
  in_variable(21);
  in_variable(33);
  in_variable(52);
  print_char(#10);
  // CHECK-NEXT: 00011000

  colours := [green, magenta];
  in_colours(red);
  in_colours(green);
  in_colours(blue);
  in_colours(magenta);
  print_char(#10)
  // CHECK-NEXT: 0101
end.
