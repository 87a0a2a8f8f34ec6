// Read in an ISO 7185 program takes the longest start of the input that is
// a number and leaves what follows: "3,4" reads as 3, a comma and 4, and
// "2.5e1x" as 25 and an x.  Reading a number past the end of the input is
// I/O error 100.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: printf '3,4\n2.5e1x\n  -12abc\n' | %run ./iso_read > out.txt 2> err.txt; test $? -eq 100
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: FileCheck --check-prefix=ERR %s < err.txt
{$mode iso}
program iso_read(input, output);

var
  i, j: integer;
  r: real;
  c, d: char;

begin
  read(i, c, j);
  writeln(i:1, '|', c, '|', j:1);
  read(r, c);
  writeln(r:0:2, '|', c);
  read(i, c, d);
  writeln(i:1, '|', c, d);
  readln;
  read(i);
  writeln('not reached')
end.
// CHECK:3|,|4
// CHECK-NEXT:25.00|x
// CHECK-NEXT:-12|ab
// CHECK-NOT:not reached
// ERR:Runtime error 100 at ${{[0-9A-F]+}}
