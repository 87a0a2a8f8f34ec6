// Directives that nested routines cannot have.
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// CHECK: nested_directives.pas(10,22) Error: EXPORT declared functions cannot be nested
// CHECK: nested_directives.pas(11,25) Error: Cannot declare local procedure as EXTERNAL
// CHECK: Fatal: There were 2 errors compiling module, stopping
program nested_directives;

procedure outer;

  procedure a; export; begin end;
  procedure b; external 'c';

begin
end;

begin
end.
