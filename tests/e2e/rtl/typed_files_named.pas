// Typed files opened with a name in the default mode: rewrite(f, name)
// creates the file of that name, reset(f, name) opens it, and the element
// size comes along (a word and a record of 12 bytes).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./typed_files_named | FileCheck --match-full-lines --strict-whitespace %s
// RUN: test $(stat -c %%s words.dat) -eq 6 && test $(stat -c %%s triples.dat) -eq 24
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./typed_files_named | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:size 3 first 7
// CHECK-NEXT:size 2 second -5 6 7
// CHECK-EMPTY:
program typed_files_named;

type
  TTriple = record
    a, b, c: LongInt;
  end;

var
  w: file of Word;
  t: file of TTriple;
  v: Word;
  r: TTriple;

begin
  rewrite(w, 'words.dat');
  for v := 7 to 9 do write(w, v);
  close(w);
  reset(w, 'words.dat');
  read(w, v);
  writeln('size ', filesize(w), ' first ', v);
  close(w);

  rewrite(t, 'triples.dat');
  r.a := 1; r.b := 2; r.c := 3;
  write(t, r);
  r.a := -5; r.b := 6; r.c := 7;
  write(t, r);
  close(t);
  reset(t, 'triples.dat');
  seek(t, 1);
  read(t, r);
  writeln('size ', filesize(t), ' second ', r.a, ' ', r.b, ' ', r.c);
  close(t);
end.
