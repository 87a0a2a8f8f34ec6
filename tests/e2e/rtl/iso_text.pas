// Text files of an ISO program: a last line without its line end reads as
// if it had one (eoln true with the buffer a blank, eof false, until get
// takes it); a number is read as the longest start of the input that can
// begin one, and what is not a whole number ("1.", "2e", "+", ".5"), a
// letter for a digit, a value outside the variable's range (an integer
// beyond 32 bits, a subrange 1..9 given 12) or beyond the reals is I/O
// error 106; reals written in a width wider than their default get more
// decimals, strings and Booleans in a narrower one keep their first
// characters.  Built without optimisation and with -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: printf '12 5 2.5\n3000000000 4 1e2\n7 12 .5\n8 x 1.\n-2147483648 9 -1.5e-3\n-7 3 1.\n-7 3 2e\n+ 3 4\n9 9 99e9999\n1 1 .5\n' > numbers
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: printf 'ab\n\ncd' | %run ./iso_text > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: printf 'ab\n\ncd' | %run ./iso_text | cmp - out.txt
{$mode iso}
program iso_text(input, output, numbers);

type
  digit = 1..9;

var
  numbers: text;
  c: char;
  lines, n, err: integer;
  d: digit;
  x: real;

{ The error of the last read; after one the rest of the line is dropped. }
function failed: boolean;
begin
  err := IOResult;
  failed := err <> 0;
  if err <> 0 then begin
    write(' error ', err:1);
    readln(numbers)
  end
end;

begin
  { A last line without its line end reads as if it had one. }
  lines := 0;
  while not eof(input) do begin
    if eoln(input) then begin
      lines := lines + 1;
      writeln(' | blank ', input^ = ' ', ' eof ', eof(input));
      get(input)
    end else begin
      read(c);
      write(c)
    end
  end;
  writeln(lines:1, ' lines');

  { Bad numbers are I/O error 106; what follows stays to be read. }
  reset(numbers);
  {$I-}
  while not eof(numbers) do begin
    write('integer');
    read(numbers, n);
    if not failed then begin
      write(' ', n:1, ' digit');
      read(numbers, d);
      if not failed then begin
        write(' ', d:1, ' real');
        read(numbers, x);
        if not failed then begin
          write(' ', x:1:4);
          readln(numbers)
        end
      end
    end;
    writeln
  end;
  {$I+}

  { Reals in the width they are given. }
  x := 3.0;
  x := 1.0 / x;
  writeln(x:12, '|', x:30, '|', -x:9, '|', x:0:4, '|', 'string':3, '|', true:2, '|')
end.
// CHECK:ab | blank TRUE eof FALSE
// CHECK-NEXT: | blank TRUE eof FALSE
// CHECK-NEXT:cd | blank TRUE eof FALSE
// CHECK-NEXT:3 lines
// CHECK-NEXT:integer 12 digit 5 real 2.5000
// CHECK-NEXT:integer error 106
// CHECK-NEXT:integer 7 digit error 106
// CHECK-NEXT:integer 8 digit error 106
// CHECK-NEXT:integer -2147483648 digit 9 real -0.0015
// CHECK-NEXT:integer -7 digit 3 real error 106
// CHECK-NEXT:integer -7 digit 3 real error 106
// CHECK-NEXT:integer error 106
// CHECK-NEXT:integer 9 digit 9 real error 106
// CHECK-NEXT:integer 1 digit 1 real error 106
// CHECK-NEXT: 3.3333E-001| 3.3333333333333331000000E-001|-3.3E-001|0.3333|str|TR|
