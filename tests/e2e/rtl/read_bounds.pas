// Input longer than what it is read into: a line of 300 characters fills a
// short string to its capacity and ReadLn drops the rest of the line, a
// line of three million characters reads whole into an ansi string, and a
// number of 400 digits is I/O error 106, not a crash.  The long line also
// goes out to a file and comes back the same.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: python3 -c "import sys; sys.stdout.write('x' * 300 + '\nnext\na' + 'b' * 3000000 + 'c\n' + '9' * 400 + '\n')" > input.txt
// RUN: %run ./read_bounds < input.txt > out.txt 2> err.txt; test $? -eq 106
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: FileCheck --check-prefix=ERR %s < err.txt
program read_bounds;

var
  s: ShortString;
  small: string[4];
  a, back: AnsiString;
  i: LongInt;
  f: Text;

begin
  readln(s);
  writeln(length(s), ' ', s[255]);
  readln(small);
  writeln('[', small, ']');
  readln(a);
  writeln(length(a), ' ', a[1], a[2], a[length(a)]);
  assign(f, 'long.txt');
  rewrite(f);
  writeln(f, a);
  writeln(f, '[', a:3000005, ']');
  close(f);
  reset(f);
  readln(f, back);
  writeln(back = a);
  readln(f, back);
  writeln(length(back), ' ', back[1], back[2], back[4], back[5], back[length(back)]);
  close(f);
  readln(i);
  writeln('not reached');
end.
// CHECK:255 x
// CHECK-NEXT:[next]
// CHECK-NEXT:3000002 abc
// CHECK-NEXT:TRUE
// CHECK-NEXT:3000007 [  a]
// CHECK-NOT:not reached
// ERR:Runtime error 106 at ${{[0-9A-F]+}}
