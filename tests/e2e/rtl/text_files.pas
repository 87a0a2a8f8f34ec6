// Text files: rewrite, append and reset of a named file, line-wise reading
// up to eof, and the I/O errors that IOResult reports under {$I-}: a file
// that is not there (2) or whose folder is not there (2 too on Linux),
// a name whose folder part is a file (3), rewriting a folder (5), a write
// the system refuses (101, on /dev/full), closing a closed file (103),
// writing a file opened for reading (105), reading one opened for writing
// (104), and reading past the end (100);
// under {$I+} reading past the end stops the program with run-time error
// 100.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./text_files > out.txt 2> err.txt; test $? -eq 100
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: FileCheck --check-prefix=ERR %s < err.txt
// RUN: FileCheck --check-prefix=FILE --match-full-lines %s < lines.txt
program text_files;

var
  f: Text;
  s: ShortString;
  i, n, err: LongInt;

procedure report(const what: ShortString);
begin
  err := IOResult;
  writeln(what, ': ', err);
end;

begin
{$I-}
  assign(f, 'lines.txt');
  rewrite(f);
  writeln(f, 'first line');
  writeln(f, 42, ' ', 7);
  close(f);
  report('written');
// CHECK:written: 0
  reset(f);
  readln(f, s);
  readln(f, i, n);
  writeln('[', s, '] ', i * n, ' ', eof(f));
  close(f);
// CHECK-NEXT:[first line] 294 TRUE
  append(f);
  write(f, 'more');
  close(f);
  reset(f);
  n := 0;
  while not eof(f) do begin
    readln(f, s);
    n := n + 1;
  end;
  writeln(n, ' lines, the last [', s, ']');
// CHECK-NEXT:3 lines, the last [more]
  readln(f, i);
  report('past the end');
  close(f);
// CHECK-NEXT:past the end: 100
  assign(f, 'none.txt');
  reset(f);
  report('no file');
  assign(f, 'none/none.txt');
  reset(f);
  report('no folder');
  assign(f, 'lines.txt/inner.txt');
  reset(f);
  report('a file as folder');
  assign(f, '.');
  rewrite(f);
  report('rewrite a folder');
  assign(f, '/dev/full');
  rewrite(f);
  writeln(f, 'no room');
  close(f);
  report('no room');
  close(f);
  report('close a closed file');
// CHECK-NEXT:no file: 2
// CHECK-NEXT:no folder: 2
// CHECK-NEXT:a file as folder: 3
// CHECK-NEXT:rewrite a folder: 5
// CHECK-NEXT:no room: 101
// CHECK-NEXT:close a closed file: 103
  assign(f, 'lines.txt');
  reset(f);
  writeln(f, 'x');
  report('write to input');
  close(f);
  assign(f, 'other.txt');
  rewrite(f);
  readln(f, s);
  report('read from output');
  close(f);
// CHECK-NEXT:write to input: 105
// CHECK-NEXT:read from output: 104
{$I+}
  reset(f);
  readln(f, i);
  writeln('not reached');
end.
// CHECK-NOT:not reached
// ERR:Runtime error 100 at ${{[0-9A-F]+}}
// FILE:first line
// FILE-NEXT:42 7
// FILE-NEXT:more
