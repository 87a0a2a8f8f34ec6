// ClassName of a specialised class keeps the generic's name as declared,
// as any class's name does: a specialisation named by an alias, one that
// is a parent, two arguments, a specialisation as argument and one of a
// unit's generic in mode delphi.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t -Fu%S/Inputs %s
// RUN: %run ./generic_class_names > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// CHECK:      TThing
// CHECK-NEXT: TmyBox<System.LongInt>
// CHECK-NEXT: TDerived TmyBox<generic_class_names.TThing>
// CHECK-NEXT: TTwo<System.Byte,generic_class_names.TThing>
// CHECK-NEXT: TStack<System.Int64>
// CHECK-NEXT: TmyBox<generic_class_names.TmyBox<System.Char>>
program generic_class_names;
{$mode objkzr}
uses gennestedresults;

type
  TThing = class
  end;

  generic TmyBox<T> = class
  end;

  generic TTwo<K, V> = class
  end;

  TIntBox = specialize TmyBox<LongInt>;
  TDerived = class(specialize TmyBox<TThing>)
  end;

var
  b: TObject;
begin
  writeln(TThing.ClassName);
  writeln(TIntBox.ClassName);
  b := TDerived.Create;
  writeln(b.ClassName, ' ', b.ClassParent.ClassName);
  writeln(specialize TTwo<Byte, TThing>.ClassName);
  writeln(specialize TStack<Int64>.ClassName);
  writeln(specialize TmyBox<specialize TmyBox<Char>>.ClassName);
end.
