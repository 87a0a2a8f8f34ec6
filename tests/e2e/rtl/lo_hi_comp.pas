// Lo and Hi of every integer type, signed ones by their two's complement,
// of variables and of constants (folded); and Comp, a 64-bit integer: a
// real type of the x87 unit on i386, which prints as a real and with
// decimals shows all its digits, and Int64 where the processor has none.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./lo_hi_comp > out 2> err
// RUN: FileCheck --check-prefixes=CHECK,CHECK-%cpu --match-full-lines %s < out
// RUN: count 0 < err
program lo_hi_comp;

var
  b: Byte;
  sh: ShortInt;
  w: Word;
  si: SmallInt;
  lw: LongWord;
  li: LongInt;
  qw: QWord;
  i6: Int64;
  c, d: Comp;

begin
  b := $AB; sh := -3; w := $1234; si := -300;
  lw := $89ABCDEF; li := -100000; qw := $FEDCBA9876543210; i6 := -2;
  // CHECK:171 0 253 255 52 18 212 254
  writeln(Lo(b), ' ', Hi(b), ' ', Lo(sh), ' ', Hi(sh), ' ', Lo(w), ' ', Hi(w), ' ', Lo(si), ' ', Hi(si));
  // CHECK-NEXT:52719 35243 31072 65534
  writeln(Lo(lw), ' ', Hi(lw), ' ', Lo(li), ' ', Hi(li));
  // CHECK-NEXT:1985229328 4275878552 4294967294 4294967295
  writeln(Lo(qw), ' ', Hi(qw), ' ', Lo(i6), ' ', Hi(i6));
  // CHECK-NEXT:52 18 255 255 212 254
  writeln(Lo($1234), ' ', Hi($1234), ' ', Lo(-1), ' ', Hi(-1), ' ', Lo(-300), ' ', Hi(-300));
  // CHECK-NEXT:22136 4660 31072 65534
  writeln(Lo($12345678), ' ', Hi($12345678), ' ', Lo(-100000), ' ', Hi(-100000));
  // CHECK-NEXT:4294967294 4294967295 878082202 18
  writeln(Lo(Int64(-2)), ' ', Hi(Int64(-2)), ' ', Lo($123456789A), ' ', Hi($123456789A));

  // CHECK-NEXT:8
  writeln(SizeOf(Comp));
  c := 123456789012345;
  d := c * 2 + 1;
  // CHECK-i386-NEXT: 2.469135780246910E+014
  // CHECK-aarch64-NEXT:246913578024691
  // CHECK-powerpc64-NEXT:246913578024691
  writeln(d);
  // CHECK-NEXT:61728394506172.50 -123456789012345 TRUE
  d := -c;
  writeln(c / 2:0:2, ' ', Trunc(d), ' ', d < c);
  i6 := High(Int64);
  c := i6;
  d := Low(Int64);
{$ifdef CPUI386}
  writeln(c:0:0, ' ', d:0:1);
{$else}
  writeln(c, ' ', d, '.0');
{$endif}
  // CHECK-NEXT:9223372036854775807 -9223372036854775808.0
end.
