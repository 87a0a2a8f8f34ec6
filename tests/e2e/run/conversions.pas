// Conversions run: small integers to Double through 32 bits (unsigned ones
// by ucvtf, signed ones by scvtf); integers and comparisons to the boolean
// types (Boolean 0 or 1, the wider booleans 0 or all ones); a 64-bit
// variable narrowed in memory; Single and Double both ways; a nil
// ansistring as a character pointer; a global procedure and nil into a
// two-part routine variable.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./conversions | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < conversions.s
program conversions;
{$mode objkzr}
{$modeswitch nestedprocvars}
{$I helper.inc}

type
  TNested = procedure is nested;

var
  d: Double;
  s: Single;
  bb: Boolean;
  wb: WordBool;
  lb: LongBool;
  q: Int64;
  b: Byte;
  w: Word;
  text: AnsiString;
  p: PChar;
  routine: TNested;

procedure byte_to_double(v: Byte);
begin
  d := v;
  print_double(d)
end;
// ASM-LABEL: {{^}}P$CONVERSIONS_$$_BYTE_TO_DOUBLE$
// ASM-NOT:   scvtf
// ASM:       ucvtf d{{[0-9]+}},w{{[0-9]+}}
// ASM:       ret

procedure shortint_to_double(v: ShortInt);
begin
  d := v;
  print_double(d)
end;
// ASM-LABEL: {{^}}P$CONVERSIONS_$$_SHORTINT_TO_DOUBLE$
// ASM-NOT:   ucvtf
// ASM:       scvtf d{{[0-9]+}},w{{[0-9]+}}
// ASM:       ret

procedure wide_to_double(u: QWord; v: Int64);
begin
  d := u;
  print_double(d);
  d := v;
  print_double(d)
end;

// An explicit LongBool keeps the integer; assigning it to the other
// booleans normalises it.
procedure int_to_bools(x: LongInt);
begin
  lb := LongBool(x);
  bb := lb;
  wb := lb;
  print_bytes(bb, 1);
  print_bytes(wb, 2)
end;

procedure less_to_longbool(x, y: Int64);
begin
  lb := x < y;
  print_bytes(lb, 4);
  bb := x < y;
  print_bytes(bb, 1)
end;
// ASM-LABEL: {{^}}P$CONVERSIONS_$$_LESS_TO_LONGBOOL$
// ASM:       csetm
// ASM:       ret

procedure narrow;
begin
  b := q;
  w := q;
  print_int(b);
  print_int(w)
end;

procedure reals_both_ways(x: Double);
begin
  s := x;
  d := s;
  print_double(d);
  s := -0.25;
  d := s;
  print_double(d)
end;

begin
  byte_to_double(200);
  byte_to_double(255);
  shortint_to_double(-100);
  shortint_to_double(127);
  wide_to_double(18446744073709551615, -5);
  // CHECK:      200000
  // CHECK-NEXT: 255000
  // CHECK-NEXT: -100000
  // CHECK-NEXT: 127000
  // print_double saturates what does not fit.
  // CHECK-NEXT: 9223372036854775807
  // CHECK-NEXT: -5000

  int_to_bools(0);
  int_to_bools(5);
  int_to_bools(256);
  int_to_bools(-1);
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0 0
  // CHECK-NEXT: 1
  // CHECK-NEXT: 255 255
  // CHECK-NEXT: 1
  // CHECK-NEXT: 255 255
  // CHECK-NEXT: 1
  // CHECK-NEXT: 255 255
  less_to_longbool(1, 2);
  less_to_longbool(2, 1);
  // CHECK-NEXT: 255 255 255 255
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0 0 0 0
  // CHECK-NEXT: 0

  // The low bytes of a little-endian value lie at its own address.
  q := $1234567890ABCDEF;
  narrow;
  // CHECK-NEXT: 239
  // CHECK-NEXT: 52719

  // 2^24 + 1 has no Single of its own.
  reals_both_ways(16777217.0);
  reals_both_ways(1.5);
  // CHECK-NEXT: 16777216000
  // CHECK-NEXT: -250
  // CHECK-NEXT: 1500
  // CHECK-NEXT: -250

  // A nil ansistring is the empty text, not a nil pointer.
  p := PChar(text);
  print_pchar(p);
  if is_empty_char(p) then print_int(1) else print_int(0);
  // CHECK-NEXT: []
  // CHECK-NEXT: 1

  routine := @target;
  print_method(routine);
  routine := nil;
  print_method(routine)
  // CHECK-NEXT: 1
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
end.
