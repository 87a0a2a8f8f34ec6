// Text files of a Win32 program end their lines with CR LF, as WriteLn and
// page (after a line not yet ended) write them; reading takes CR LF and a
// lone LF alike as a line end, keeps a CR that no LF follows, and finds
// every line end whose CR the end of a read of the buffer parts from its
// LF (lines of many lengths over many buffers, read with the record's own
// buffer and with one of the program's).
// REQUIRES: win32
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: printf 'lf one\nlf two\n' > lf.txt
// RUN: printf 'a\rb\r\nlast\r' > cr.txt
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./text_line_ends | FileCheck --match-full-lines %s
// RUN: od -An -c crlf.txt | FileCheck --check-prefix=BYTES %s
// BYTES:   o   n   e  \r  \n   t   w   o  \r  \n  \f   t   h   r   e   e
program text_line_ends;

var
  f: Text;
  s: ShortString;
  a: AnsiString;
  buffer: array[0..39] of Char;
  i, n, bad: LongInt;

procedure read_all(const name: ShortString);
begin
  assign(f, name);
  reset(f);
  while not eof(f) do
  begin
    readln(f, s);
    write('[');
    for i := 1 to Length(s) do
      if s[i] = #13 then
        write('<CR>')
      else
        write(s[i]);
    writeln('] ', Length(s))
  end;
  close(f)
end;

procedure lines_of_every_length(own_buffer: Boolean);
begin
  assign(f, 'lengths.txt');
  rewrite(f);
  for n := 0 to 800 do
    writeln(f, StringOfChar('x', n mod 90), n);
  close(f);
  reset(f);
  if own_buffer then
    SetTextBuf(f, buffer);
  bad := 0;
  n := 0;
  while not eof(f) do
  begin
    readln(f, a);
    Str(n, s);
    if a <> StringOfChar('x', n mod 90) + s then
      bad := bad + 1;
    n := n + 1
  end;
  close(f);
  writeln(n, ' lines, ', bad, ' wrong')
end;

begin
  assign(f, 'crlf.txt');
  rewrite(f);
  writeln(f, 'one');
  write(f, 'two');
  page(f);
  write(f, 'three');
  close(f);
  read_all('crlf.txt');
  read_all('lf.txt');
  read_all('cr.txt');
  lines_of_every_length(false);
  lines_of_every_length(true)
end.
// CHECK:[one] 3
// CHECK-NEXT:[two] 3
// CHECK-NEXT:[{{.}}three] 6
// CHECK-NEXT:[lf one] 6
// CHECK-NEXT:[lf two] 6
// CHECK-NEXT:[a<CR>b] 3
// CHECK-NEXT:[last<CR>] 5
// CHECK-NEXT:801 lines, 0 wrong
// CHECK-NEXT:801 lines, 0 wrong
