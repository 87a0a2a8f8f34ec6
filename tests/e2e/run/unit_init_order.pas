// Units are initialised after the units they use and finalised before
// them, whatever order the program names them in: the program names the
// unit that uses the others first, and it sees their values set.  Once
// with the units compiled with the program, once loaded from their
// compiled files.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./unit_init_order | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -Fu%t -FU%t -FE%t %s
// RUN: %run ./unit_init_order | FileCheck --match-full-lines %s
// CHECK:init base
// CHECK-NEXT:init late
// CHECK-NEXT:init mid 15
// CHECK-NEXT:main 10 5 15
// CHECK-NEXT:final mid
// CHECK-NEXT:final late
// CHECK-NEXT:final base
// CHECK-EMPTY:
program unit_init_order;

uses init_order_mid, init_order_late, init_order_base;

begin
  writeln('main ', base_value, ' ', late_value, ' ', mid_value);
end.
