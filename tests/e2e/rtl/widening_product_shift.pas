// A 64-bit product of two 32-bit values is formed at 64 bits even when one
// factor becomes a power of two only once constants are propagated (-O3):
// the product turns into a shift of the widened value.  The shift was made
// of the 32-bit value, lost the bits above 32 and, on i386, stopped the
// compiler at an internal error.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./widening_product_shift | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./widening_product_shift | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O3 -FE%t -FU%t %s
// RUN: %run ./widening_product_shift | FileCheck --match-full-lines %s
// CHECK: 229376 281470681743360 -68719476736
// CHECK-NEXT: 32769 65536
program widening_product_shift;

var
  g1: LongInt = 7;
  g2: LongInt = 65535;
  g3: LongInt = -16;

function products(a: LongInt): Int64;
var
  x, y: LongInt;
  p, q, r: Int64;
begin
  x := $8000;
  y := 1 shl 30;
  p := Int64(g1) * x;
  q := Int64(g2) * y * 4;
  r := Int64(g3) * y * 4;
  if a = 0 then writeln(p, ' ', q, ' ', r);
  products := Int64(a) * x + a;
end;

var
  one, none: Int64;
begin
  one := products(1);
  none := products(0);
  writeln(one, ' ', none + 65536);
end.
