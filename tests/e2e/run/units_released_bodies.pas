// A unit is finished before the units and the program that use it are:
// the first unit's routine bodies are released (its nested routines and
// local types with them) while the routine kept for inlining and the
// generic routine stay, so the second unit and the program still inline
// the one and specialise the other, and call the routines with nested
// routines.  Both units are compiled in the program's compilation and
// then loaded from their compiled files by a second one.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./units_released_bodies | FileCheck %s
// RUN: rm units_released_bodies units_released_bodies.o
// RUN: %rtl_qxc -O2 -Fu%t -FU%t -FE%t %s
// RUN: %run ./units_released_bodies | FileCheck %s
// CHECK: 166209 10 4 42 7
// CHECK-NEXT: 3 30
program units_released_bodies;
{$mode objkzr}{$inline on}
uses released_first, released_second;
const
  values: array[0..3] of Int64 = (7, 120, 42, 16);
var
  c: TCounter;
begin
  c.count := 0;
  c.total := 0;
  add_to(c, 30);
  add_to(c, 250);
  add_to(c, -5);
  writeln(summary(values), ' ', triangle(4), ' ', clamp(9, 0, 4), ' ',
          specialize largest<Int64>(42, 17), ' ', specialize largest<Int64>(-3, 7));
  writeln(c.count, ' ', c.total - 100);
end.
