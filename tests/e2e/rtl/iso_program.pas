// An ISO 7185 program with the standard files as program parameters: it
// copies its input through the buffer variables input^ and f^ with get and
// put into a file of its own that has no name, then reads that back and
// counts the characters of each line; eoln is true at a line end, where
// the buffer shows a blank, and eof after the last line.  Written strings
// keep at most their field width.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: printf 'hello\nworld!\n\nxyz\n' | %run ./iso_program | FileCheck --match-full-lines --strict-whitespace %s
{$mode iso}
program iso_program(input, output);

var
  f: text;
  c: char;
  n, lines: integer;

begin
  rewrite(f);
  while not eof(input) do begin
    if eoln(input) then begin
      writeln(f);
      c := input^;
      writeln(output, 'blank at a line end: ', c = ' ');
      readln(input)
    end else begin
      f^ := input^;
      put(f);
      get(input)
    end
  end;
// CHECK:blank at a line end: TRUE
// CHECK-NEXT:blank at a line end: TRUE
// CHECK-NEXT:blank at a line end: TRUE
// CHECK-NEXT:blank at a line end: TRUE
  reset(f);
  lines := 0;
  n := 0;
  while not eof(f) do begin
    if eoln(f) then begin
      writeln(output, ' <', n:1, '>');
      lines := lines + 1;
      n := 0
    end else begin
      write(output, f^);
      n := n + 1
    end;
    get(f)
  end;
// CHECK-NEXT:hello <5>
// CHECK-NEXT:world! <6>
// CHECK-NEXT: <0>
// CHECK-NEXT:xyz <3>
  writeln(output, lines:3, 'abcdef':3, true:6, 12:4, 'x':3);
// CHECK-NEXT:  4abc  TRUE  12  x
end.
