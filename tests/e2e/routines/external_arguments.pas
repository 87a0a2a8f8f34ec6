// The arguments of external: an import name may not be empty and an
// import index must fit 16 bits; the routine keeps what was read and the
// next declaration is read normally.
// RUN: not %qxc %s 2>&1 | FileCheck %s --implicit-check-not=Error:
// CHECK: external_arguments.pas(10,30) Error: An import name is required
// CHECK: external_arguments.pas(11,38) Error: range check error while evaluating constants
// CHECK: Fatal: There were 2 errors compiling module, stopping
program external_arguments;

procedure a; external name '';
procedure b; external 'x' index 70000;
procedure c; cdecl; external 'x' name 'c' index 7;

begin
end.
