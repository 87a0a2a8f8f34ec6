// Errors of class-like declarations are reported where they stand and the
// declaration goes on: sealed parents, conflicting attributes, a parent of
// another kind, dispinterface parents and GUIDs, a helper for the wrong
// kind of type, and a field after a property in one visibility section
// (a new section accepts fields again).
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// CHECK: class_errors.pas(24,23) Error: Cannot create a descendant of the sealed class "TSealed"
// CHECK: class_errors.pas(25,33) Error: ABSTRACT and SEALED conflict
// CHECK: class_errors.pas(26,16) Error: The mix of different kind of objects (class, object, interface, etc) isn't allowed
// CHECK: class_errors.pas(27,25) Error: A DISPINTERFACE cannot have a parent class
// CHECK: class_errors.pas(30,3) Error: A DISPINTERFACE needs a guid
// CHECK: class_errors.pas(31,21) Error: Improper GUID syntax
// CHECK: class_errors.pas(33,28) Error: class type expected, but got "TRec"
// CHECK: class_errors.pas(38,5) Error: Fields cannot appear after a method or property definition, start a new visibility section first
// CHECK: Fatal: There were 8 errors compiling module, stopping
program class_errors;
{$mode objkzr}
type
  TRec = record x: LongInt; end;
  TObj = object a: LongInt; end;
  TSealed = class sealed
  end;
  TBase = class abstract end;
  TFromSealed = class(TSealed) end;
  TBoth = class abstract sealed end;
  TMix = class(TObj) end;
  TDisp = dispinterface(IUnknown) ['{00020400-0000-0000-C000-000000000046}']
  end;
  TNoGuid = dispinterface
  end;
  IBad = interface ['{not-a-guid}']
  end;
  THelp = class helper for TRec
  end;
  TFields = class
    F1: LongInt;
    property P1: LongInt read F1;
    F2: LongInt;
  private
    F3: LongInt;
    property P3: LongInt read F3;
  public
    F4: LongInt;
  end;
{$interfaces corba}
  ICorba = interface end;
  TCorbaOk = class(TBase, ICorba) end;
{$if sizeof(TObj) <> 4}{$error object size}{$endif}
{$if sizeof(TFields) <> sizeof(Pointer)}{$error class size}{$endif}
begin end.
