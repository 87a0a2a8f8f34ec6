// A word that is no directive after a routine heading is ignored with a
// warning and ends the directive list; it is then read as what follows.
// RUN: not %qxc -vw %s 2>&1 | FileCheck %s
// CHECK: unknown_directive.pas(8,14) Warning: Unknown procedure directive had to be ignored: "foo"
// CHECK: unknown_directive.pas(8,14) Fatal: Syntax error, "BEGIN" expected but "identifier FOO" found
program unknown_directive;

procedure p; foo; begin end;

begin
end.
