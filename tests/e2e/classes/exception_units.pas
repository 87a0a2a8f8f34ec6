// Exceptions across units: an exception class of another unit raised
// there and caught here by its own class, and a class of this program
// derived from it caught by the other unit's base class; the class names
// and parents come from the other unit's tables.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t %{inputs}/exception_unit.pas
// RUN: %rtl_qxc -Fu%t -FE%t -FU%t %s
// RUN: %run ./exception_units > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
program exception_units;
{$mode objkzr}
uses exception_unit;

type
  ELocal = class(EUnit);

begin
  // CHECK: child 3 EUnitChild EUnit
  try
    fail_with(3)
  except
    on e: EUnitChild do
      writeln('child ', e.code, ' ', e.ClassName, ' ', e.ClassParent.ClassName)
  end;
  // CHECK-NEXT: unit base 4 TRUE
  try
    raise ELocal.Create(4)
  except
    on e: EUnit do
      writeln('unit base ', e.code, ' ', e is ELocal)
  end
end.
