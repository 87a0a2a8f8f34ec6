// Comparisons run: the six comparisons of signed and unsigned operands of
// several widths, with the constant on either side, against a negative
// constant and against the lowest values of Int64 and LongInt.  Each line
// shows <, <=, >, >=, =, <> as 1 (true) or 0.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./compare | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < compare.s
program compare;
{$mode objkzr}
{$I helper.inc}

procedure flag(b: Boolean);
begin
  if b then print_char('1') else print_char('0')
end;

procedure six_int64(a, b: Int64);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

procedure six_longint(a, b: LongInt);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

procedure six_shortint(a, b: ShortInt);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

procedure six_byte(a, b: Byte);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

procedure six_longword(a, b: LongWord);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

procedure six_qword(a, b: QWord);
begin
  flag(a < b); flag(a <= b); flag(a > b); flag(a >= b); flag(a = b); flag(a <> b);
  print_char(#10)
end;

// The constant on the left: the operands are swapped and so is the
// condition.
procedure swapped(a: LongInt);
begin
  flag(5 < a); flag(5 <= a); flag(5 > a); flag(5 >= a); flag(5 = a); flag(5 <> a);
  print_char(#10)
end;

procedure against_minus_5(a: Int64);
begin
  flag(a < -5); flag(a <= -5); flag(a > -5); flag(a >= -5); flag(a = -5); flag(a <> -5);
  print_char(#10)
end;
// ASM-LABEL: {{^}}P$COMPARE_$$_AGAINST_MINUS_5$
// ASM:       cmn x{{[0-9]+}},#5

// The magnitude of the lowest value does not fit its type: it is compared
// from a register.
procedure against_low_int64(a: Int64);
begin
  flag(a < Low(Int64)); flag(a <= Low(Int64)); flag(a > Low(Int64)); flag(a >= Low(Int64));
  flag(a = Low(Int64)); flag(a <> Low(Int64));
  print_char(#10)
end;
// ASM-LABEL: {{^}}P$COMPARE_$$_AGAINST_LOW_INT64$
// ASM-NOT:   cmn
// ASM:       ret

procedure against_low_longint(a: LongInt);
begin
  flag(a < Low(LongInt)); flag(a <= Low(LongInt)); flag(a > Low(LongInt)); flag(a >= Low(LongInt));
  flag(a = Low(LongInt)); flag(a <> Low(LongInt));
  print_char(#10)
end;
// ASM-LABEL: {{^}}P$COMPARE_$$_AGAINST_LOW_LONGINT$
// ASM-NOT:   cmn
// ASM:       ret

begin
  six_int64(-3, 2);
  six_int64(2, -3);
  six_int64(4, 4);
  six_int64(Low(Int64), High(Int64));
  // CHECK:      110001
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 010110
  // CHECK-NEXT: 110001
  six_longint(-3, 2);
  six_longint(-2147483648, 2147483647);
  six_shortint(-100, 100);
  six_shortint(7, 7);
  // CHECK-NEXT: 110001
  // CHECK-NEXT: 110001
  // CHECK-NEXT: 110001
  // CHECK-NEXT: 010110
  // Unsigned: the high values are the large ones.
  six_byte(200, 100);
  six_longword(4000000000, 2);
  six_longword(2, 4000000000);
  six_qword(18446744073709551615, 1);
  six_qword(5, 5);
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 110001
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 010110
  swapped(4);
  swapped(5);
  swapped(6);
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 010110
  // CHECK-NEXT: 110001
  against_minus_5(-6);
  against_minus_5(-5);
  against_minus_5(-4);
  against_minus_5(Low(Int64));
  // CHECK-NEXT: 110001
  // CHECK-NEXT: 010110
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 110001
  against_low_int64(Low(Int64));
  against_low_int64(Low(Int64) + 1);
  against_low_int64(0);
  against_low_int64(High(Int64));
  // CHECK-NEXT: 010110
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 001101
  against_low_longint(Low(LongInt));
  against_low_longint(-1);
  against_low_longint(High(LongInt))
  // CHECK-NEXT: 010110
  // CHECK-NEXT: 001101
  // CHECK-NEXT: 001101
end.
