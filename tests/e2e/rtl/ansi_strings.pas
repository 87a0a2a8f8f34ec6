// Ansi strings in the main block: assignment shares the text and counts
// its references, concatenation and comparison, the conversions from short
// strings, characters and character arrays, SetLength, Insert, Delete and
// SetString, and a change through an index or an append that copies a
// shared text first.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./ansi_strings | FileCheck --match-full-lines --strict-whitespace %s
program ansi_strings;

var
  a, b, c, copy_of_b: AnsiString;
  s: ShortString;
  i: LongInt;
  chars: array[0..7] of Char;
  p: PChar;

begin
  a := 'hello';
  b := a + ' world';
  c := b;
  writeln(b, '|', a, '|', c, '|', length(c));
// CHECK:hello world|hello|hello world|11
  writeln(b = c, ' ', a < b, ' ', b < a, ' ', a = 'hello', ' ', a <> 'hellO');
// CHECK-NEXT:TRUE TRUE FALSE TRUE TRUE
  c[1] := 'j';
  writeln(c, '|', b);
// CHECK-NEXT:jello world|hello world
  a := a + ', ' + b + '!' + a;
  writeln(a);
// CHECK-NEXT:hello, hello world!hello
  s := 'from short';
  a := s;
  a := a + 'x';
  writeln(a, ' ', length(a));
// CHECK-NEXT:from shortx 11
  a := '';
  copy_of_b := '';
  for i := 1 to 1000 do begin
    a := a + 'ab';
    copy_of_b := copy_of_b + 'ab';
  end;
  writeln(length(a), ' ', a[1], a[2], a[1999], a[2000]);
// CHECK-NEXT:2000 abab
  b := a;
  a := a + 'c';
  writeln(length(a), ' ', length(b), ' ', a[2001], ' ', b = copy_of_b);
// CHECK-NEXT:2001 2000 c TRUE
  setlength(a, 3);
  writeln(a, ' ', length(a));
// CHECK-NEXT:aba 3
  a := 'hello world';
  b := a;
  delete(a, 3, 3);
  insert('<>', a, 3);
  writeln(a, '|', b);
// CHECK-NEXT:he<> world|hello world
  chars := 'zero';
  a := chars;
  writeln('[', a, '] ', length(a));
  a := 'longer than the array';
  chars := a;
  writeln('[', chars, ']');
// CHECK-NEXT:[zero] 4
// CHECK-NEXT:[longer t]
  p := 'characters';
  setstring(a, p, 5);
  writeln('[', a, ']');
// CHECK-NEXT:[chara]
  a := '';
  writeln('[', a, '] ', length(a), ' ', a = '');
// CHECK-NEXT:[] 0 TRUE
end.
