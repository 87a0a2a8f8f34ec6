// The file parameters of an ISO program other than input and output are
// the files the command-line arguments name, in their order: the program
// copies the first to the second, numbering the lines.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: printf 'alpha\nbeta\n' > source.txt
// RUN: %run ./iso_parameters source.txt copy.txt | FileCheck --check-prefix=OUT --match-full-lines %s
// RUN: FileCheck --match-full-lines --strict-whitespace %s < copy.txt
{$mode iso}
program iso_parameters(input, output, source, target);

var
  source, target: text;
  c: char;
  n: integer;

begin
  reset(source);
  rewrite(target);
  n := 0;
  while not eof(source) do begin
    n := n + 1;
    write(target, n:2, ' ');
    while not eoln(source) do begin
      read(source, c);
      write(target, c)
    end;
    readln(source);
    writeln(target)
  end;
  writeln(output, n, ' lines')
end.
// OUT:2 lines
// CHECK: 1 alpha
// CHECK-NEXT: 2 beta
