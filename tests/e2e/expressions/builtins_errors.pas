// The built-in routines check their arguments where they stand and reading
// goes on: Assigned takes no number, the main block returns no value, Slice
// belongs in an argument list, Leave is a word of the Macintosh mode only,
// SetLength needs its arguments, TypeOf an object type, and New and
// Dispose of an untyped pointer are an error here (mode delphi: below).
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// RUN: sed 's/{$mode objkzr}/{$mode delphi}/' %s > %t.pas
// RUN: not %qxc -vw %t.pas 2>&1 | FileCheck %s --check-prefix=DELPHI --implicit-check-not=NEW
// CHECK: builtins_errors.pas(25,17) Error: Illegal parameter list
// CHECK: builtins_errors.pas(26,8) Error: Procedures cannot return a value
// CHECK: builtins_errors.pas(27,13) Error: SLICE cannot be used outside of parameter list
// CHECK: builtins_errors.pas(28,3) Error: Identifier not found "Leave"
// CHECK: builtins_errors.pas(29,14) Error: Wrong number of parameters specified for call to "SetLength"
// CHECK: builtins_errors.pas(30,15) Error: class identifier expected
// CHECK: builtins_errors.pas(31,17) Error: use of NEW or DISPOSE is not possible for untyped pointers
// CHECK: builtins_errors.pas(32,21) Error: use of NEW or DISPOSE is not possible for untyped pointers
// CHECK: Fatal: There were 8 errors compiling module, stopping
// DELPHI: (31,17) Warning: use of NEW or DISPOSE for untyped pointers is meaningless
// DELPHI: (32,21) Warning: use of NEW or DISPOSE for untyped pointers is meaningless
// DELPHI: Fatal: There were 6 errors compiling module, stopping
program builtins_errors;
{$mode objkzr}
var a: array of LongInt; q: Pointer; b: Boolean; n: LongInt;
begin
  b := Assigned(5);
  Exit(1);
  n := Slice(a, 2);
  Leave;
  SetLength();
  q := TypeOf(n);
  New(Pointer(q));
  Dispose(Pointer(q));
  b := Assigned(q) and Assigned(a);
  Exit
end.
