// Short strings: assignment cut at the destination's capacity, the
// concatenation of two parts and of longer chains (a part may be the
// destination itself), comparisons by character codes and then length,
// the conversions to and from characters, character arrays and ansi
// strings, Copy, Insert, Delete and SetString.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./short_strings | FileCheck --match-full-lines --strict-whitespace %s
program short_strings;

var
  s, t: ShortString;
  s5: string[5];
  a: AnsiString;
  c: Char;
  i: LongInt;
  zero_based: array[0..7] of Char;
  one_based: array[1..3] of Char;
  p: PChar;

begin
  s := 'abc';
  t := 'defgh';
  s5 := t + s;
  writeln(s5, ' ', length(s5));
// CHECK:defgh 5
  s := s + t;
  writeln(s);
// CHECK-NEXT:abcdefgh
  s := t + s + t + '!';
  writeln(s);
// CHECK-NEXT:defghabcdefghdefgh!
  t := 'x' + t;
  writeln(t);
// CHECK-NEXT:xdefgh
  writeln('abc' < 'abd', ' ', 'abc' < 'ab', ' ', 'ab' < 'abc', ' ', s5 = 'defgh', ' ', s5 <> 'defgh', ' ', '' < 'a');
// CHECK-NEXT:TRUE FALSE TRUE TRUE FALSE TRUE
  c := 'z';
  s := c;
  s := s + c;
  writeln(s);
// CHECK-NEXT:zz
  s := '';
  for i := 1 to 300 do
    s := s + 'q';
  writeln(length(s));
// CHECK-NEXT:255
  a := 'an ansi string';
  s5 := a;
  t := a;
  writeln(s5, '|', t);
// CHECK-NEXT:an an|an ansi string
  writeln(copy(t, 4, 4), '|', copy(t, 12, 100), '|', copy(t, 0, 2), '|', copy(t, 20, 1), '|');
// CHECK-NEXT:ansi|ing|an||
  delete(t, 3, 5);
  insert('<>', t, 3);
  writeln(t);
// CHECK-NEXT:an<> string
  insert(c, t, 1);
  writeln(t);
// CHECK-NEXT:zan<> string
  zero_based := 'zero';
  one_based := 'abc';
  s := zero_based;
  t := one_based;
  writeln('[', s, '] ', length(s), ' [', t, ']');
// CHECK-NEXT:[zero] 4 [abc]
  s := 'too long for it';
  zero_based := s;
  writeln('[', zero_based, ']');
// CHECK-NEXT:[too long]
  p := 'characters';
  setstring(s, p, 4);
  setstring(s5, p, 9);
  writeln('[', s, '][', s5, ']');
// CHECK-NEXT:[char][chara]
end.
