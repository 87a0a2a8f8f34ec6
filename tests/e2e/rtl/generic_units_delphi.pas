// Generic classes and records of mode delphi whose methods (a constructor,
// a property's getter, a class method, methods of two type parameters) are implemented in their unit, with
// a generic method of a plain class: the unit's compiled file holds them,
// and a program specialises them.  A second build, at -O2, loads the unit.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs}/generic_delphi -FU%t -FE%t %s
// RUN: %run ./generic_units_delphi | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -Fu%{inputs}/generic_delphi -FU%t -FE%t -O2 %s
// RUN: %run ./generic_units_delphi | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:21 42 2
// CHECK-NEXT:ab ba
// CHECK-NEXT:7 x
// CHECK-NEXT:9 z
// CHECK-EMPTY:
program generic_units_delphi;
{$mode delphi}

uses gendelphi;

var
  box: TBox<integer>;
  text: TBox<string>;
  pair: TPair<integer, char>;

begin
  box := TBox<integer>.Create(21);
  text := TBox<string>.Create('ab');
  writeln(box.Value, ' ', box.Twice, ' ', TBox<integer>.Made);
  writeln(text.Value, ' ', TUtil.Larger<string>('ab', 'ba'));
  pair.Assign(7, 'x');
  writeln(pair.KeyOf, ' ', pair.value);
  writeln(TUtil.Larger<integer>(3, 9), ' ', TUtil.Larger<char>('z', 'a'));
  box.Free;
  text.Free
end.
