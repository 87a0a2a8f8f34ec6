// The types of on clauses: a type nested in a class is named through the
// class, with or without a variable; after the variable only a type name is
// read, and a member that is no type or a variable is reported.  FAIL is a
// keyword in a constructor's body only: elsewhere it is an identifier.
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: not %qxc -vp %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// CHECK: on_clause_types.pas(25,3) Error: Identifier not found "missing"
// CHECK-NEXT: on_clause_types.pas(29,3) Error: Identifier not found "fail"
// CHECK-NEXT: on_clause_types.pas(39,18) Error: identifier idents no member "Missing"
// CHECK-NEXT: on_clause_types.pas(40,11) Error: Type identifier expected
// CHECK-NEXT: on_clause_types.pas(41,18) Error: class type expected, but got "TThing"
program on_clause_types;
{$mode objkzr}
type
  EOuter = class
  type
    EInner = class end;
  end;
  TThing = object
    constructor Init;
  end;
constructor TThing.Init;
begin
  fail;
  missing := 1
end;
procedure p;
begin
  fail
end;
var n: LongInt;
begin
  try
    n := 1
  except
    on EOuter.EInner do n := 2;
    on e: EOuter.EInner do n := 3;
    on e: EOuter do n := 4;
    on e: EOuter.Missing do n := 5;
    on e: n do n := 6;
    on e: TThing do n := 7;
  end;
end.
