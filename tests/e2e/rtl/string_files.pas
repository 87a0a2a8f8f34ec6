// WriteStr and ReadStr: the written text replaces the string's and is cut
// at a short string's capacity, an ansi string takes all of it; reading
// takes the string's text as its input.  Also enumerations read by name in
// any case (a word that names none is I/O error 106) and character arrays
// written up to their first zero character.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: printf 'Green\nBLUE\n' | %run ./string_files | FileCheck --match-full-lines --strict-whitespace %s
// RUN: printf 'yellow\n' | %run ./string_files > bad.out 2> bad.err; test $? -eq 106
// RUN: FileCheck --check-prefix=BAD %s < bad.err
program string_files;

type
  TColour = (red, green, blue);

var
  s: ShortString;
  s3: string[3];
  a: AnsiString;
  i, j: LongInt;
  d: Double;
  e: TColour;
  chars: array[0..9] of Char;

begin
  s := 'old text';
  writestr(s, 'x', 12:4, ' ', true);
  writeln('[', s, ']');
  writestr(s3, 'abcdef');
  writeln('[', s3, ']');
  writestr(a, 'y', 3.5:0:1, '!');
  writeln('[', a, ']');
// CHECK:[x  12 TRUE]
// CHECK-NEXT:[abc]
// CHECK-NEXT:[y3.5!]
  readstr('17 25 2.5', i, j, d);
  writeln(i + j, ' ', d:0:2);
  a := '  -42';
  readstr(a, i);
  writeln(i);
// CHECK-NEXT:42 2.50
// CHECK-NEXT:-42
  chars := 'chars';
  writeln('[', chars, '][', chars:7, ']');
// CHECK-NEXT:[chars][  chars]
  readln(e);
  writeln(e);
  readln(e);
  writeln(e, ' ', ord(e));
// CHECK-NEXT:green
// CHECK-NEXT:blue 2
end.
// BAD:Runtime error 106 at ${{[0-9A-F]+}}
