// Extended constants keep every digit of the best real type in the
// program: in code, as typed and as named constants, in the debug
// information, and two literals that differ only beyond double precision
// get labels of their own, and one just above 1.0 is no x87 load of 1.0;
// functions of constants are folded in that precision too.  A Comp literal beyond 2^53 is exact where the
// best real type holds it.  On the 64-bit compilers Extended is Double
// (and Comp an Int64): the same program shows double precision.
// REQUIRES: rtl, llvm-dwarfdump
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./extended_constants | FileCheck --check-prefixes=CHECK,%{best_real} --match-full-lines %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./extended_constants | FileCheck --check-prefixes=CHECK,%{best_real} --match-full-lines %s
// RUN: %rtl_qxc -g -FU%t -FE%t %s
// RUN: %{unoptimised} llvm-dwarfdump-14 --debug-info extended_constants.o | FileCheck --check-prefix=DWARF-%{best_real} %s
// CHECK: third TRUE TRUE
// CHECK-NEXT: tenth TRUE TRUE
// EXTENDED-NEXT: near one TRUE TRUE
// DOUBLE-NEXT: near one FALSE FALSE
// CHECK-NEXT: pi TRUE
// EXTENDED-NEXT: comp 9007199254740993
// CHECK-EMPTY:
// DWARF-EXTENDED: DW_AT_name ("THIRD_NAMED")
// DWARF-EXTENDED: DW_AT_const_value (<0x0a> ab aa aa aa aa aa aa aa fd 3f )
// DWARF-DOUBLE: DW_AT_name ("THIRD_NAMED")
// DWARF-DOUBLE: DW_AT_const_value (<0x08> 55 55 55 55 55 55 d5 3f )
program extended_constants;

const
  third_named = 1 / 3;
  third_typed: Extended = 1 / 3;
  tenth_typed: Extended = 0.1;
  pi_named = Pi;

var
  x, y, a, b: Extended;
{$ifndef KZR_COMP_IS_INT64}
  c: Comp;
{$endif}
begin
  x := 1;
  x := x / 3;
  writeln('third ', x - third_typed = 0, ' ', x - third_named = 0);
  x := 1;
  x := x / 10;
  y := 0.1;
  writeln('tenth ', x - tenth_typed = 0, ' ', x - y = 0);
  a := 1.000000000000000001;
  b := 1.000000000000000002;
  writeln('near one ', a <> b, ' ', a > 1);
  { Pi folded in a constant is the x87 unit's own. }
  x := Pi;
  writeln('pi ', x - pi_named = 0);
{$ifndef KZR_COMP_IS_INT64}
  c := 9007199254740993.0;
  writeln('comp ', c:0:0);
{$endif}
end.
