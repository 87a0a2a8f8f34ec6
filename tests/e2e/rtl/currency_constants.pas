// Currency constants hold their value times 10000 exactly, from the digits
// of the literal (rounded half to even after the fourth decimal), up to
// the limits of the type, in typed and untyped constants, assignments and
// arithmetic; a constant beyond the range, real or integer, is error 04109.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./currency_constants > out 2> err
// RUN: FileCheck --match-full-lines %s < out
// RUN: count 0 < err
// RUN: not %rtl_qxc -FU%t -FE%t -dBEYOND %s > errors
// RUN: FileCheck --check-prefix=BEYOND %s < errors
program currency_constants;

const
  top: Currency = 922337203685477.5807;
  bottom: Currency = -922337203685477.5808;
  half: Currency = 900000000000000.5;
  table: array[0..2] of Currency = (0.00005, 0.00015, 1.25e3);
  named = Currency(922337203685477.5807);
  whole = Currency(922337203685477);
{$ifdef BEYOND}
  // BEYOND: currency_constants.pas([[@LINE+1]],40) Error: range check error while evaluating constants (922337203685478 must be between -922337203685477.5808 and 922337203685477.5807)
  over: Currency = 922337203685477.5808;
  // BEYOND: currency_constants.pas([[@LINE+1]],11) Error: range check error while evaluating constants (-922337203685478 must be between -922337203685477.5808 and 922337203685477.5807)
  under = Currency(-922337203685477.5809);
  // BEYOND: currency_constants.pas([[@LINE+1]],9) Error: range check error while evaluating constants (922337203685478 must be between -922337203685477 and 922337203685477)
  big = Currency(922337203685478);
{$endif}

var
  c: Currency;
  i: Integer;

begin
  // CHECK: 922337203685477.5807 -922337203685477.5808 900000000000000.5000
  writeln(top:0:4, ' ', bottom:0:4, ' ', half:0:4);
  // CHECK-NEXT: 0.0000 0.0002 1250.0000
  writeln(table[0]:0:4, ' ', table[1]:0:4, ' ', table[2]:0:4);
  // CHECK-NEXT: 922337203685477.5807 922337203685477.0000
  writeln(named:0:4, ' ', whole:0:4);
  c := 922337203685477.5807;
  // CHECK-NEXT: 922337203685477.5807
  writeln(c:0:4);
  c := -922337203685477.5808;
  // CHECK-NEXT: -922337203685477.5808
  writeln(c:0:4);
  c := 900000000000000.5;
  // CHECK-NEXT: 900000000000000.5000 900000000000000.5
  writeln(c:0:4, ' ', c:0:1);
  c := -1.5;
  // CHECK-NEXT: -1.5000 1.5000 -3.0000
  writeln(c:0:4, ' ', -c:0:4, ' ', c * 2:0:4);
  c := 0;
  for i := 1 to 3 do c := c + 0.1;
  // CHECK-NEXT: 0.3000 TRUE
  writeln(c:0:4, ' ', c = 0.3);
{$ifdef BEYOND}
  // BEYOND: currency_constants.pas([[@LINE+1]],8) Error: range check error while evaluating constants (1e+20 must be between -922337203685477.5808 and 922337203685477.5807)
  c := 1e20;
  // BEYOND: currency_constants.pas([[@LINE+1]],8) Error: range check error while evaluating constants (922337203685478 must be between -922337203685477.5808 and 922337203685477.5807)
  c := -(-922337203685477.5808);
{$endif}
end.
