// Messages of the main module name its file and the position in it: as
// given on the command line, with the source path before it (-vb), and in
// the style of other tools (-vr, on standard error).
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s positions.pas
// RUN: not %qxc positions.pas 2>&1 | FileCheck %s --check-prefix=PLAIN
// PLAIN: positions.pas(17,{{[0-9]+}}) Error: User defined: stop here
// PLAIN: Fatal: Compilation aborted
// RUN: not %qxc -vb positions.pas 2>&1 | FileCheck %s --check-prefix=PATH -DDIR=%t
// PATH: [[DIR]]/positions.pas(17,{{[0-9]+}}) Error: User defined: stop here
// RUN: not %qxc -vrw positions.pas 2>&1 >/dev/null | FileCheck %s --check-prefix=GCC
// GCC: positions.pas:15:{{[0-9]+}}: warning: Illegal compiler directive "$NOSUCHTHING"
// GCC: positions.pas:17:{{[0-9]+}}: error: User defined: stop here
program positions;

{$NOSUCHTHING}
begin
  {$ERROR stop here}
end.
