// Units named with the file that holds them, `uses X in 'file'`: in a
// program's uses clause, two entries, one of them also used by the other
// unit's implementation under its file name; the file is taken as it is
// written, from the current directory, not from the search path.  A second
// build, at -O2, loads the compiled units.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp -r %{inputs}/uses_in .
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./uses_in_file | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./uses_in_file | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:12 42
// CHECK-EMPTY:
program uses_in_file;

uses in_file_a in 'uses_in/in_file_a.pas', in_file_b in 'uses_in/more/in_file_b.pas';

begin
  writeln(area(3, 4), ' ', twice(21))
end.
