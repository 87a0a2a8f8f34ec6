// The I/O errors of a Win32 program, as the system's errors map to them: a
// file that is not there (2), a folder that is not there and a file as a
// folder (3, the system's "path not found"), rewriting a folder (5); and
// the library's own: closing a closed file (103), writing a file opened for
// reading (105), reading one opened for writing (104), reading past the end
// (100), a seek to a negative component (131).  A name in UTF-8 names the
// same file on the system; a file never assigned is a scratch file that
// reset reads again; the standard output under the name ''; under {$I+}
// a missing file ends the program with run-time error 2.
// REQUIRES: win32
// RUN: rm -rf %t && mkdir -p %t/sub && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./file_errors > out.txt 2> err.txt; test $? -eq 2
// RUN: FileCheck --match-full-lines %s < out.txt
// RUN: FileCheck --check-prefix=ERR %s < err.txt
// RUN: test "$(cat 'naïve π.txt')" = 'named in UTF-8'
// ERR: Runtime error 2 at ${{[0-9A-F]{8}$}}
program file_errors;

var
  t: Text;
  f: file of LongInt;
  scratch: file of LongInt;
  s: ShortString;
  i, v: LongInt;

{ The error of the last operation, taken before anything is written. }
procedure report(const what: ShortString; error: LongInt);
begin
  writeln(what, ': ', error)
end;

begin
{$I-}
  assign(t, 'none.txt');
  reset(t);
  report('no file', IOResult);
  assign(t, 'none\none.txt');
  reset(t);
  report('no folder', IOResult);
  assign(t, 'lines.txt');
  rewrite(t);
  writeln(t, 'x');
  close(t);
  assign(t, 'lines.txt\inner.txt');
  reset(t);
  report('a file as folder', IOResult);
  assign(t, 'sub');
  rewrite(t);
  report('rewrite a folder', IOResult);
  close(t);
  report('close a closed file', IOResult);
// CHECK:no file: 2
// CHECK-NEXT:no folder: 3
// CHECK-NEXT:a file as folder: 3
// CHECK-NEXT:rewrite a folder: 5
// CHECK-NEXT:close a closed file: 103
  assign(t, 'lines.txt');
  reset(t);
  writeln(t, 'y');
  report('write to input', IOResult);
  readln(t, s);
  readln(t, s);
  report('past the end', IOResult);
  close(t);
  rewrite(t);
  readln(t, s);
  report('read from output', IOResult);
  close(t);
// CHECK-NEXT:write to input: 105
// CHECK-NEXT:past the end: 100
// CHECK-NEXT:read from output: 104
  assign(f, 'numbers.dat');
  rewrite(f);
  for i := 1 to 3 do
    write(f, i);
  seek(f, -1);
  report('seek before the start', IOResult);
  close(f);
// CHECK-NEXT:seek before the start: 131
  assign(t, 'naïve π.txt');
  rewrite(t);
  write(t, 'named in UTF-8');
  close(t);
  reset(t);
  readln(t, s);
  close(t);
  i := IOResult;
  writeln(s, ' ', i);
// CHECK-NEXT:named in UTF-8 0
  rewrite(scratch);
  for i := 10 to 12 do
    write(scratch, i);
  reset(scratch);
  v := 0;
  while not eof(scratch) do
  begin
    read(scratch, i);
    v := v * 100 + i
  end;
  close(scratch);
  i := IOResult;
  writeln('scratch ', v, ' ', i);
// CHECK-NEXT:scratch 101112 0
  assign(t, '');
  rewrite(t);
  writeln(t, 'to the standard output');
  close(t);
// CHECK-NEXT:to the standard output
{$I+}
  assign(t, 'none.txt');
  reset(t);
  writeln('not reached')
end.
// CHECK-NOT:not reached
