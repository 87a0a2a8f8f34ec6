// ReadLn of integers, reals and strings from standard input: numbers skip
// blanks and line ends before them, a string takes the rest of its line up
// to its capacity, and a text that is not a number is I/O error 106.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: printf '3 4\n\n  -12\n-1.25e1 .5\nhello there\nabcdef\nan ansi line\nxy\n' | %run ./read_input | FileCheck --match-full-lines --strict-whitespace %s
// RUN: printf '12x\n' | %run ./read_input > bad.out 2> bad.err; test $? -eq 106
// RUN: FileCheck --check-prefix=BAD %s < bad.err
// RUN: printf '' | %run ./read_input > end.out 2> end.err; test $? -eq 100
// RUN: FileCheck --check-prefix=END %s < end.err
program read_input;

var
  i, j, k: LongInt;
  d, e: Double;
  s: ShortString;
  s3: string[3];
  a: AnsiString;
  c: Char;

begin
  readln(i, j, k);
  writeln(i, ' + ', j, ' + ', k, ' = ', i + j + k);
// CHECK:3 + 4 + -12 = -5
  readln(d, e);
  writeln(d:0:3, ' ', e:0:2);
// CHECK-NEXT:-12.500 0.50
  readln(s);
  writeln('[', s, ']');
// CHECK-NEXT:[hello there]
  readln(s3);
  writeln('[', s3, ']');
// CHECK-NEXT:[abc]
  readln(a);
  writeln('[', a, '] ', length(a));
// CHECK-NEXT:[an ansi line] 12
  read(c);
  writeln(c, ' ', eoln, ' ', eof);
  readln;
  writeln(eof);
// CHECK-NEXT:x FALSE FALSE
// CHECK-NEXT:TRUE
end.
// BAD:Runtime error 106 at ${{[0-9A-F]+}}
// END:Runtime error 100 at ${{[0-9A-F]+}}
