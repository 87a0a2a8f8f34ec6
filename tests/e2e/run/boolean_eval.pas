// Boolean operators run: with short-circuit evaluation ({$B-}) "and" and
// "or" skip their right side once the left one decides, with full
// evaluation ({$B+}) they do not; not, xor and the full operators on
// Boolean values.  side() shows its letter when it runs.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./boolean_eval | FileCheck %s
program boolean_eval;
{$mode objkzr}
{$I helper.inc}

var
  t, f, r: Boolean;

function side(c: Char; v: Boolean): Boolean;
begin
  print_char(c);
  side := v
end;

procedure flag(b: Boolean);
begin
  if b then print_char('1') else print_char('0')
end;

procedure short_circuit;
begin
{$B-}
  r := f and side('a', true); flag(r);
  r := t and side('b', true); flag(r);
  r := t or side('c', false); flag(r);
  r := f or side('d', false); flag(r);
  if f and side('e', true) then print_char('!');
  if t or side('f', true) then print_char('+');
  print_char(#10)
end;

procedure full;
begin
{$B+}
  r := f and side('a', true); flag(r);
  r := t and side('b', true); flag(r);
  r := t or side('c', false); flag(r);
  r := f or side('d', false); flag(r);
  if f and side('e', true) then print_char('!');
  if t or side('f', true) then print_char('+');
  print_char(#10)
end;

procedure operators(a, b: Boolean);
begin
  flag(a and b); flag(a or b); flag(a xor b); flag(not a); flag(a = b); flag(a <> b);
  print_char(#10)
end;

begin
  t := true;
  f := false;
  short_circuit;
  full;
  // CHECK:      0b11d0+
  // CHECK-NEXT: a0b1c1d0ef+
  operators(false, false);
  operators(false, true);
  operators(true, false);
  operators(true, true)
  // CHECK-NEXT: 000110
  // CHECK-NEXT: 011101
  // CHECK-NEXT: 011001
  // CHECK-NEXT: 110010
end.
