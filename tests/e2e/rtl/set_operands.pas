// Sets of every base kind against the empty set: assigned, compared either
// way, combined with the set operators, as a typed constant, a parameter,
// a function result and a field; and elements that are expressions wider
// than 32 bits tested for membership, of small and large sets and of
// constructors, evaluated once, a value whose low 32 bits name a member
// being no member.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./set_operands | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./set_operands | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr %s
// RUN: %run ./set_operands | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr -O2 %s
// RUN: %run ./set_operands | FileCheck --match-full-lines --strict-whitespace %s
program set_operands;

type
  TColour = (red, green, blue);
  TColours = set of TColour;
  TWide = (w00, w01, w02, w03, w04, w05, w06, w07, w08, w09, w10, w11, w12, w13, w14, w15,
           w16, w17, w18, w19, w20, w21, w22, w23, w24, w25, w26, w27, w28, w29, w30, w31,
           w32, w33, w34, w35, w36, w37, w38, w39, w40);
  TWides = set of TWide;
  TLetters = set of char;
  TDigits = set of 0..9;
  TFlags = set of boolean;
  TBox = record
    colours: TColours;
  end;

const
  no_colours: TColours = [];
  no_wides: TWides = [];

var
  colours: TColours;
  wides: TWides;
  letters: TLetters;
  digits: TDigits;
  flags: TFlags;
  box: TBox;
  bytes: set of byte;
  small: set of 0..31;
  i, n: integer;
  big: int64;
  calls: integer;

procedure flag(b: boolean);
begin
  if b then write('1') else write('0')
end;

function count(c: TColours): integer;
var
  k: TColour;
  total: integer;
begin
  total := 0;
  for k := red to blue do
    if k in c then total := total + 1;
  count := total
end;

function nothing: TColours;
begin
  nothing := []
end;

function next(x: int64): int64;
begin
  calls := calls + 1;
  next := x + 1
end;

begin
  { Each line: an empty value, then the same tests on a set with members. }
  colours := [];
  flag(colours = []); flag([] = colours); flag(colours <> []); flag(colours <= []); flag([] <= colours);
  flag(colours >= []); flag(colours + [] = []); flag([] + colours = colours); flag(colours * [] = []);
  flag(colours - [] = colours); flag(no_colours = colours); flag(nothing = []);
  write(' ');
  colours := [green];
  flag(colours = []); flag([] = colours); flag(colours <> []); flag(colours <= []); flag([] <= colours);
  flag(colours >= []); flag(colours + [] = []); flag([] + colours = colours); flag(colours * [] = []);
  flag(colours - [] = colours); flag(no_colours = colours); flag(nothing = colours);
  writeln;
// CHECK:110111111111 001011011100

  wides := [];
  flag(wides = []); flag(no_wides = wides); flag([] <> wides);
  wides := [w40];
  flag(wides = []); flag(wides * [] = []); flag([] + wides = [w40]);
  letters := [];
  flag(letters = []);
  letters := ['q'];
  flag(letters <> []); flag(letters - [] = ['q']);
  digits := [];
  flag(digits = []);
  digits := [9];
  flag([] <= digits);
  flags := [];
  flag(flags = []);
  flags := [true];
  flag(flags <> []);
  writeln;
// CHECK-NEXT:1100111111111

  box.colours := [];
  write(count(box.colours), count([]), count(no_colours));
  include(box.colours, blue);
  writeln(count(box.colours), ' ', blue in box.colours, ' ', red in []);
// CHECK-NEXT:0001 TRUE FALSE

  bytes := [3, 5, 200];
  small := [3, 31];
  n := 4;
  for i := 0 to 5 do begin
    if i > 0 then write(' ');
    flag((i + 1) in bytes); flag((i + 1) in small); flag((i + 1) in [1, 3, 5]); flag(i * 2 in bytes);
    flag((i + 1) in [i..n]); flag((i - 2) in small)
  end;
  writeln;
// CHECK-NEXT:001010 000010 111010 000010 101000 000001

  big := 4294967299;
  calls := 0;
  flag(big in bytes); flag(big + 1 in [4]); flag(next(big - 2) in bytes); flag(next(2) in bytes);
  flag(next(198) + 1 in bytes); flag(next(30) in small);
  writeln(' ', calls);
// CHECK-NEXT:000111 4
end.
