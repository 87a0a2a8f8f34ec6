// Typed files of an ISO program: ten thousand records (integers, a real,
// a character, packed arrays) go out half through the buffer variable and
// put, half with write, and come back in order half with read, half
// through the buffer and get.  After reset the buffer holds the first
// component; at the last one eof is false, after it true; an empty file is
// at its end at once, one being written always; what is assigned to the
// buffer is what read takes.  Files of integers and of every character
// value.  Files that are no program parameters have no name.  Files
// local to a routine are new at each call and closed at its end: three
// thousand calls with two local files each (more than the descriptors a
// process has) add up their contents.  Built without optimisation and with
// -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./iso_typed_files > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s && %run ./iso_typed_files | cmp - out.txt
{$mode iso}
program iso_typed_files(output);

const
  count = 10000;

type
  sample = record
    number: integer;
    square: real;
    tag: char;
    flags: packed array[1..3] of boolean;
    name: packed array[1..5] of char
  end;
  samples = file of sample;

var
  s: samples;
  ints: file of integer;
  chars: file of char;
  i, n, bad: integer;
  r: sample;

procedure fill(var r: sample; i: integer);
begin
  r.number := i;
  r.square := i * 0.5;
  r.tag := chr(ord('a') + i mod 26);
  r.flags[1] := odd(i);
  r.flags[2] := i mod 3 = 0;
  r.flags[3] := true;
  r.name := 'abcde';
  r.name[1 + i mod 5] := 'X'
end;

function same(var a, b: sample): boolean;
begin
  same := (a.number = b.number) and (a.square = b.square) and (a.tag = b.tag) and
    (a.flags[1] = b.flags[1]) and (a.flags[2] = b.flags[2]) and (a.flags[3] = b.flags[3]) and
    (a.name = b.name)
end;

{ The sum of a local typed file of three components from first and of the
  digit a local text file holds. }
function local_files(first: integer): integer;
var
  f: file of integer;
  t: text;
  sum: integer;
  c: char;
begin
  rewrite(f);
  write(f, first, first + 1, first + 2);
  reset(f);
  sum := 0;
  while not eof(f) do begin
    sum := sum + f^;
    get(f)
  end;
  rewrite(t);
  writeln(t, first:1);
  reset(t);
  read(t, c);
  local_files := sum + ord(c) - ord('0')
end;

begin
  { Half the components through the buffer variable and put, half with
    write; read back half with read, half through the buffer and get. }
  rewrite(s);
  writeln('written eof ', eof(s));
  for i := 1 to count do
    if odd(i) then begin
      fill(s^, i);
      put(s)
    end else begin
      fill(r, i);
      write(s, r)
    end;
  reset(s);
  writeln('first ', s^.number:1, ' ', s^.name, ' ', eof(s));
  n := 0;
  bad := 0;
  while not eof(s) do begin
    n := n + 1;
    fill(r, n);
    if odd(n) then begin
      if not same(s^, r) then bad := bad + 1;
      if n = count then writeln('last ', s^.number:1, ' ', s^.tag, ' ', eof(s));
      get(s)
    end else begin
      if n = count then writeln('last ', s^.number:1, ' ', s^.tag, ' ', eof(s));
      read(s, r);
      if r.number <> n then bad := bad + 1
    end
  end;
  writeln('read ', n:1, ' components, ', bad:1, ' out of order, eof ', eof(s));

  { The buffer variable is a variable: what is assigned to it is what read
    takes. }
  reset(s);
  s^.number := -5;
  read(s, r);
  writeln('assigned ', r.number:1, ' next ', s^.number:1);

  { An empty file is at its end at once. }
  rewrite(ints);
  reset(ints);
  writeln('empty eof ', eof(ints));
  rewrite(ints);
  write(ints, 7);
  reset(ints);
  writeln('one ', ints^:1, ' ', eof(ints));
  read(ints, i);
  writeln('read ', i:1, ' eof ', eof(ints));
  { rewrite starts the file anew. }
  rewrite(ints);
  write(ints, -1, maxint, -maxint);
  reset(ints);
  while not eof(ints) do begin
    read(ints, i);
    write(i:1, ' ')
  end;
  writeln;

  rewrite(chars);
  for i := 0 to 255 do write(chars, chr(i));
  reset(chars);
  n := 0;
  while not eof(chars) do begin
    if chars^ <> chr(n) then n := -1000;
    n := n + 1;
    get(chars)
  end;
  writeln('chars ', n:1);

  n := 0;
  for i := 1 to 3000 do n := n + local_files(i mod 10);
  writeln('local ', n:1)
end.
// CHECK:written eof TRUE
// CHECK-NEXT:first 1 aXcde FALSE
// CHECK-NEXT:last 10000 q FALSE
// CHECK-NEXT:read 10000 components, 0 out of order, eof TRUE
// CHECK-NEXT:assigned -5 next 2
// CHECK-NEXT:empty eof TRUE
// CHECK-NEXT:one 7 FALSE
// CHECK-NEXT:read 7 eof TRUE
// CHECK-NEXT:-1 2147483647 -2147483647 
// CHECK-NEXT:chars 256
// CHECK-NEXT:local 63000
