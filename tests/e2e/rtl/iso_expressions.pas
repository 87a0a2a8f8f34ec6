// Expressions of ISO programs that mode iso compiles and evaluates as the
// standard says, with range checks on: set constructors whose members
// overlap or repeat give the union; a comparison with a constant outside
// an operand's subrange, and of values of two subranges, assigns nothing
// and is no range error, nor is pred or succ of a subrange's value that
// leaves the subrange but not its host type; a for statement between two
// constants that never runs assigns neither; and pack and unpack over
// arrays indexed by enumerations and characters evaluate each argument
// once.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Cr -Co -FU%t -FE%t %s && %run ./iso_expressions | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:sets 0 1 2 3 4|cdefgh|1| 1 2 3 4 5|TRUE TRUE
// CHECK-NEXT:compare TRUE TRUE FALSE TRUE TRUE FALSE
// CHECK-NEXT:pred TRUE succ TRUE 0 11 `
// CHECK-NEXT:loops 0
// CHECK-NEXT:pack 10 20 calls 2
// CHECK-NEXT:unpack 0 1 2 30 calls 4
// CHECK-NEXT:chars XYZ XYZD
{$mode iso}
program iso_expressions(output);

const
  dee = 'd';
  cee = 'c';
  aitch = 'h';

type
  colour = (red, yellow, green, blue);
  small = 0..10;
  row = array[colour] of integer;

var
  s: set of small;
  cs: set of char;
  ch: char;
  k: small;
  v: yellow..green;
  w: red..yellow;
  i: small;
  n: integer;
  lower: 'a'..'z';
  rows: array[1..2] of row;
  p: packed array[yellow..green] of integer;
  uc: array[char] of char;
  pc: packed array['a'..'c'] of char;
  calls: integer;
  c: colour;

function one: integer;
begin
  calls := calls + 1;
  one := 1
end;

function first: colour;
begin
  calls := calls + 1;
  first := yellow
end;

begin
  write('sets');
  s := [0..3, 2..4];
  for k := 0 to 10 do if k in s then write(' ', k:1);
  write('|');
  cs := [dee, cee..aitch];
  for ch := 'a' to 'z' do if ch in cs then write(ch);
  write('|');
  cs := ['1', '1'];
  for ch := '0' to '9' do if ch in cs then write(ch);
  write('|');
  k := 3;
  s := [k, 2..4, k..5, 1, 1];
  for k := 0 to 10 do if k in s then write(' ', k:1);
  writeln('|', [1, 1] = [1], ' ', 3 in [0..3, 2..4]);

  v := yellow;
  w := red;
  writeln('compare ', pred(v) = red, ' ', v <> blue, ' ', v = w, ' ', w < v, ' ', v > red, ' ', succ(v) = blue);

  v := green;
  w := yellow;
  i := 10;
  lower := 'a';
  writeln('pred ', pred(w) = red, ' succ ', succ(v) = blue, ' ', ord(pred(w)):1, ' ', succ(i):1, ' ',
          pred(lower));

  n := 0;
  for i := maxint to maxint - 1 do n := n + 1;
  for v := blue to red do n := n + 1;
  for i := 20 downto 30 do n := n + 1;
  writeln('loops ', n:1);

  calls := 0;
  for c := red to blue do rows[1][c] := ord(c) * 10;
  pack(rows[one], first, p);
  writeln('pack ', p[yellow]:1, ' ', p[green]:1, ' calls ', calls:1);
  p[yellow] := 1;
  p[green] := 2;
  unpack(p, rows[one], first);
  write('unpack');
  for c := red to blue do write(' ', rows[1][c]:1);
  writeln(' calls ', calls:1);

  for ch := 'a' to 'z' do uc[ch] := chr(ord(ch) - ord('a') + ord('A'));
  pack(uc, 'x', pc);
  unpack(pc, uc, 'a');
  writeln('chars ', pc, ' ', uc['a'], uc['b'], uc['c'], uc['d'])
end.
