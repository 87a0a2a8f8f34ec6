// Type definitions of ISO programs that mode iso accepts: `packed` before
// `file of`; enumerations written as the types of a record's fields, in
// its fixed part, in a variant and in a nested record, whose constants
// belong to the scope of the record's definition; a variant tag whose name
// is also a type's outside; an array indexed by a value of another
// subrange of its index's enumeration; string types (packed arrays of
// characters from 1) longer than 255 characters, assigned, compared and
// written; and `xor` and the other words that are no word-symbols, those
// of generics among them, as variables.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Cr -FU%t -FE%t %s && %run ./iso_types | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:packed files xy 42
// CHECK-NEXT:fields 1 1 0 2 TRUE
// CHECK-NEXT:tag TRUE 3 which 4
// CHECK-NEXT:index 5 9 7
// CHECK-NEXT:long TRUE FALSE FALSE TRUE FALSE TRUE
// CHECK-NEXT:long FALSE TRUE TRUE TRUE FALSE FALSE
// CHECK-NEXT:long TRUE ab
// CHECK-NEXT:written aaa|  abcdefghij|abcde|
// CHECK-NEXT:xor 39
{$mode iso}
program iso_types(output);

type
  which = integer;
  colour = (red, yellow, green, blue);
  numbers = packed file of integer;
  shape = record
    hue: (dark, light);
    case which: boolean of
      true: (corners: integer; edge: (straight, curved));
      false: (inner: record
                mark: (none, dotted, dashed)
              end)
  end;
  s300 = packed array[1..300] of char;
  s10 = packed array[1..10] of char;
  s5 = packed array[1..5] of char;

var
  chars: packed file of char;
  ints: numbers;
  c1, c2: char;
  i: integer;
  s: shape;
  w: which;
  warm: array[yellow..green] of integer;
  pale: red..yellow;
  a, b: s300;
  t: s10;
  f: s5;
  xor, shl, shr, result, self, unit, generic, specialize: integer;

begin
  rewrite(chars);
  chars^ := 'x';
  put(chars);
  write(chars, 'y');
  reset(chars);
  read(chars, c1, c2);
  rewrite(ints);
  write(ints, 42);
  reset(ints);
  read(ints, i);
  writeln('packed files ', c1, c2, ' ', i:1);

  s.hue := light;
  s.which := true;
  s.edge := curved;
  s.corners := 4;
  write('fields ', ord(s.hue):1, ' ', ord(s.edge):1, ' ', ord(dark):1, ' ', ord(dashed):1);
  s.which := false;
  s.inner.mark := dotted;
  writeln(' ', s.inner.mark = dotted);

  s.which := true;
  s.corners := 3;
  w := 4;
  writeln('tag ', s.which, ' ', s.corners:1, ' which ', w:1);

  warm[yellow] := 5;
  warm[green] := 7;
  pale := yellow;
  write('index ', warm[pale]:1);
  warm[pale] := 9;
  writeln(' ', warm[yellow]:1, ' ', warm[succ(pale)]:1);

  for i := 1 to 300 do a[i] := 'a';
  b := a;
  writeln('long ', a = b, ' ', a <> b, ' ', a < b, ' ', a <= b, ' ', a > b, ' ', a >= b);
  b[300] := 'b';
  writeln('long ', a = b, ' ', a <> b, ' ', a < b, ' ', a <= b, ' ', a > b, ' ', a >= b);
  a := b;
  writeln('long ', a = b, ' ', a[299], a[300]);

  t := 'abcdefghij';
  f := 'abcde';
  writeln('written ', a:3, '|', t:12, '|', f:5, '|');

  xor := 1; shl := 2; shr := 3; result := 4; self := 5; unit := 7; generic := 8; specialize := 9;
  writeln('xor ', xor + shl + shr + result + self + unit + generic + specialize:1)
end.
