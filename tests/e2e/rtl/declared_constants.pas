// Named constants of every kind of value a constant expression folds to, in
// every mode: reals (written, computed from other constants, from integers),
// sets, the empty set, nil, and an interface's GUID; they serve as typed
// constants' elements, operands and a default parameter value.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr -dINTERFACES %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace --check-prefixes=CHECK,GUID %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr -dINTERFACES -O2 %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace --check-prefixes=CHECK,GUID %s
// RUN: %rtl_qxc -FU%t -FE%t -Mdelphi -dINTERFACES %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace --check-prefixes=CHECK,GUID %s
// RUN: %rtl_qxc -FU%t -FE%t -Mdelphi -dINTERFACES -O2 %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace --check-prefixes=CHECK,GUID %s
// RUN: %rtl_qxc -FU%t -FE%t -Mtp %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mtp -O2 %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Miso %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Miso -O2 %s
// RUN: %run ./declared_constants | FileCheck --match-full-lines --strict-whitespace %s
// CHECK: 0.5000 0.2500 -2.5000 1500.0000 1.5000 0.7500
// CHECK-NEXT:750.00 4.00 2.00 FALSE
// CHECK-NEXT:abcx FALSE
// CHECK-NEXT:TRUE
// GUID-NEXT:19088743 35243 239
// CHECK-EMPTY:
program declared_constants;
{$modeswitch defaultparameters}

{$ifdef INTERFACES}
type
  IShape = interface ['{01234567-89AB-CDEF-0123-456789ABCDEF}'] end;
{$endif}

const
  half = 0.5;
  quarter = half / 2;
  negative = -2.5;
  big = 1.5e3;
  mixed = half + 1;
  n = 3;
  ratio = n / 4;
  letters = ['a'..'c', 'x'];
  empty = [];
  none = nil;
  reals: array[1..6] of real = (half, quarter, negative, big, mixed, ratio);
{$ifdef INTERFACES}
  ShapeID = IShape;
{$endif}

var
  i: integer;
  c: char;
  r: real;
  p: ^integer;
{$ifdef INTERFACES}
  guid: TGUID;
{$endif}

function scaled(x: real; factor: real = half): real;
begin
  scaled := x * factor
end;

begin
  for i := 1 to 6 do
    write(' ', reals[i]:0:4);
  writeln;
  r := big;
  writeln(r * half:0:2, ' ', scaled(8):0:2, ' ', scaled(8, quarter):0:2, ' ', half < quarter);
  for c := 'a' to 'z' do
    if c in letters then write(c);
  writeln(' ', 'a' in empty);
  p := none;
  writeln(p = nil);
{$ifdef INTERFACES}
  guid := ShapeID;
  writeln(guid.Data1, ' ', guid.Data2, ' ', guid.Data4[7]);
{$endif}
end.
