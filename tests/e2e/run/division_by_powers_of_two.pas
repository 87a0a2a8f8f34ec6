// Quotients and remainders by constant powers of two, which the first pass
// turns into shifts and masks (a negative dividend biased by its sign bits
// first), agree with those by the same divisor in a variable (the divide
// instruction): 32-bit and 64-bit, signed and unsigned, on the boundaries of
// the ranges, near the divisors' multiples and on pseudo-random dividends.
// The mask of an unsigned remainder by 2^63 once overflowed the signed
// constant arithmetic, and x mod QWord($8000000000000000) gave 0.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./division_by_powers_of_two | FileCheck %s
// The number of mismatches, then of checks.
// CHECK: {{^}}0{{$}}
// CHECK-NEXT: {{^[1-9][0-9]+$}}
program division_by_powers_of_two;
{$mode objkzr}
{$I helper.inc}

var
  mismatches, checks: LongInt;
  seed: QWord;
  d2, d4, d32, d1024, d30: LongInt;
  u2, u8, u31: LongWord;
  e2, e16, e62: Int64;
  v2, v16, v63: QWord;

procedure expect(same: Boolean);
begin
  Inc(checks);
  if not same then Inc(mismatches);
end;

procedure check32(x: LongInt);
begin
  expect(x div 2 = x div d2);
  expect(x mod 2 = x mod d2);
  expect(x div 4 = x div d4);
  expect(x mod 4 = x mod d4);
  expect(x div 32 = x div d32);
  expect(x mod 32 = x mod d32);
  expect(x div 1024 = x div d1024);
  expect(x mod 1024 = x mod d1024);
  expect(x div $40000000 = x div d30);
  expect(x mod $40000000 = x mod d30);
end;

procedure check32u(x: LongWord);
begin
  expect(x div LongWord(2) = x div u2);
  expect(x mod LongWord(2) = x mod u2);
  expect(x div LongWord(256) = x div u8);
  expect(x mod LongWord(256) = x mod u8);
  expect(x div LongWord($80000000) = x div u31);
  expect(x mod LongWord($80000000) = x mod u31);
end;

procedure check64(x: Int64);
begin
  expect(x div 2 = x div e2);
  expect(x mod 2 = x mod e2);
  expect(x div $10000 = x div e16);
  expect(x mod $10000 = x mod e16);
  expect(x div $4000000000000000 = x div e62);
  expect(x mod $4000000000000000 = x mod e62);
end;

procedure check64u(x: QWord);
begin
  expect(x div QWord(2) = x div v2);
  expect(x mod QWord(2) = x mod v2);
  expect(x div QWord($10000) = x div v16);
  expect(x mod QWord($10000) = x mod v16);
  expect(x div QWord($8000000000000000) = x div v63);
  expect(x mod QWord($8000000000000000) = x mod v63);
end;

function next_random: QWord;
begin
  seed := seed * QWord(6364136223846793005) + QWord(1442695040888963407);
  next_random := seed;
end;

procedure check_all(x: QWord);
begin
  check32(LongInt(x));
  check32u(LongWord(x));
  check64(Int64(x));
  check64u(x);
end;

var
  i, k: LongInt;
  r: QWord;

begin
  d2 := 2; d4 := 4; d32 := 32; d1024 := 1024; d30 := $40000000;
  u2 := 2; u8 := 256; u31 := $80000000;
  e2 := 2; e16 := $10000; e62 := $4000000000000000;
  v2 := 2; v16 := $10000; v63 := QWord($8000000000000000);
  mismatches := 0;
  checks := 0;
  seed := 12345;
  // The ends of the ranges and the neighbours of every power of two.
  for k := 0 to 63 do
    for i := -2 to 2 do begin
      check_all((QWord(1) shl k) + QWord(Int64(i)));
      check_all(QWord(0) - (QWord(1) shl k) + QWord(Int64(i)));
    end;
  for i := 1 to 2000 do begin
    r := next_random;
    // Every magnitude: shifted right by 0 to 63 bits.
    check_all(r shr (i mod 64));
    check_all(QWord(0) - (r shr (i mod 64)));
  end;
  print_int(mismatches);
  print_int(checks);
end.
