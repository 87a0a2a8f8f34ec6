// Typed files in the default mode: ten thousand records written to a
// named file and read back in order up to eof, filesize and filepos, seek
// to a component, a component rewritten in place (reset opens for reading
// and writing), two files open at once; under {$I-} the I/O errors of a
// missing file (2), reading past the end (100) and closed files (103);
// under {$I+} reading past the end ends the program with run-time error
// 100.  Built without optimisation and with -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./typed_files > out.txt 2> err.txt; test $? -eq 100
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: FileCheck --check-prefix=ERR %s < err.txt
// RUN: test $(stat -c %%s points.dat) -eq 160000
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./typed_files > out2.txt 2> /dev/null; test $? -eq 100 && cmp out.txt out2.txt
program typed_files;

type
  TPoint = record
    x, y: LongInt;
    name: string[7];
  end;

var
  f: file of TPoint;
  g: file of Double;
  p: TPoint;
  d: Double;
  i, sum: LongInt;

procedure report(const what: ShortString);
var
  err: LongInt;
begin
  err := IOResult;
  writeln(what, ': ', err);
end;

begin
  assign(f, 'points.dat');
  rewrite(f);
  for i := 1 to 10000 do begin
    p.x := i;
    p.y := -i * 3;
    str(i, p.name);
    write(f, p);
  end;
  writeln('size ', filesize(f), ' pos ', filepos(f), ' eof ', eof(f));
  close(f);

  reset(f);
  sum := 0;
  i := 0;
  while not eof(f) do begin
    read(f, p);
    i := i + 1;
    if (p.x <> i) or (p.y <> -i * 3) then sum := sum + 1;
  end;
  writeln('read ', i, ' wrong ', sum, ' last ', p.name);

  { Components are reached by their number and rewritten in place. }
  seek(f, 4999);
  read(f, p);
  writeln('component 4999: ', p.x, ' ', p.name, ' pos ', filepos(f));
  seek(f, 0);
  p.x := 111;
  p.name := 'first';
  write(f, p);
  seek(f, 0);
  read(f, p);
  writeln('rewritten: ', p.x, ' ', p.name, ' size ', filesize(f));
  seek(f, filesize(f));
  writeln('at the end: ', eof(f));
  close(f);

  { A second file at once, and the same one opened again. }
  assign(g, 'reals.dat');
  rewrite(g);
  d := 0.5;
  write(g, d, d * 2.0, d * 4.0);
  reset(g);
  reset(f);
  read(g, d);
  read(f, p);
  writeln(d:4:2, ' ', p.name);
  while not eof(g) do read(g, d);
  writeln(d:4:2, ' ', filepos(g));
  close(g);
  close(f);

{$I-}
  assign(f, 'missing/none.dat');
  reset(f);
  report('reset of a missing file');
  assign(g, 'reals.dat');
  reset(g);
  seek(g, 3);
  read(g, d);
  report('read past the end');
  close(g);
  close(g);
  report('close of a closed file');
  read(g, d);
  report('read of a closed file');
{$I+}
  assign(g, 'reals.dat');
  reset(g);
  seek(g, 3);
  read(g, d);
  writeln('not reached');
end.
// CHECK:size 10000 pos 10000 eof TRUE
// CHECK-NEXT:read 10000 wrong 0 last 10000
// CHECK-NEXT:component 4999: 5000 5000 pos 5000
// CHECK-NEXT:rewritten: 111 first size 10000
// CHECK-NEXT:at the end: TRUE
// CHECK-NEXT:0.50 first
// CHECK-NEXT:2.00 3
// CHECK-NEXT:reset of a missing file: 2
// CHECK-NEXT:read past the end: 100
// CHECK-NEXT:close of a closed file: 103
// CHECK-NEXT:read of a closed file: 103
// ERR: Runtime error 100 at ${{[0-9A-F]+}}
