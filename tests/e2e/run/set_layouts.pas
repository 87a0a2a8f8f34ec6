// Sets of every layout hold the same members: the fixed one and the packed
// ones of 1, 2, 4 and 8 bytes, whose types start at a base below their
// lowest member (the default mode and mode delphi pack by bytes).  Set constants of a base
// of their own become members of the wider types they are assigned to,
// combined with and compared with; typed constants, value parameters and
// results of sets of 5 to 16 bytes, ranges of variables, Include and
// Exclude, and sets of an enumeration that starts above zero.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -Mdelphi -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -Mdelphi -O2 -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -dfixed -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -dfixed -O2 -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -dpack1 -O2 -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -dpack2 -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -dpack4 -O2 -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -dpack8 -FU%t -FE%t %s
// RUN: %run ./set_layouts | FileCheck --match-full-lines %s
// CHECK:const 200 201 202 203 204 205 206 207 208 209 210
// CHECK-NEXT:times 150 199
// CHECK-NEXT:plus 1 3 150 199 210 211 212
// CHECK-NEXT:minus 1 199
// CHECK-NEXT:high 150 205
// CHECK-NEXT:in TRUE TRUE FALSE FALSE
// CHECK-NEXT:high2 100 150 205 210
// CHECK-NEXT:widened 100 150 205 210
// CHECK-NEXT:narrow 201 214
// CHECK-NEXT:narrow2 201
// CHECK-NEXT:cmp TRUE TRUE TRUE TRUE
// CHECK-NEXT:typed 150 205
// CHECK-NEXT:typed2 201 214
// CHECK-NEXT:typed3 150 205
// CHECK-NEXT:param 101 209
// CHECK-NEXT:vars 200 203 204 205 206
// CHECK-NEXT:incl 199 208
// CHECK-NEXT:colours 12 20
// CHECK-NEXT:colours 10 19
// CHECK-NEXT:colours 9 10 12 20
// CHECK-NEXT:cin FALSE TRUE FALSE TRUE
// CHECK-NEXT:results TRUE TRUE TRUE FALSE TRUE TRUE FALSE
// CHECK-NEXT:values TRUE TRUE TRUE FALSE TRUE TRUE FALSE 7
// CHECK-EMPTY:
program set_layouts;
{$if defined(fixed)}{$packset fixed}{$elseif defined(pack1)}{$packset 1}{$elseif defined(pack2)}{$packset 2}{$elseif defined(pack4)}{$packset 4}{$elseif defined(pack8)}{$packset 8}{$endif}
type
  TBytes = set of Byte;
  THigh = set of 100..210;
  TNarrow = set of 200..215;
  TColour = (c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15, c16, c17, c18, c19, c20);
  TColours = set of c9..c20;
  TSet15 = set of 100..210;
  TSet6 = set of 0..47;
  TSet5 = set of 8..47;
  TSet12 = set of 0..95;
const
  typed_high: THigh = [150, 205];
  typed_narrow: TNarrow = [201, 214];
  typed_colours: TColours = [c10, c19];
var
  bs, r: TBytes;
  h: THigh;
  n: TNarrow;
  cs: TColours;
  i, lo, hi: LongInt;
  c: TColour;

procedure show(const name: ShortString; const s: TBytes);
var i: LongInt;
begin
  write(name);
  for i := 0 to 255 do if i in s then write(' ', i);
  writeln;
end;

procedure show_colours(const s: TColours);
var c: TColour;
begin
  write('colours');
  for c := c9 to c20 do if c in s then write(' ', Ord(c));
  writeln;
end;

function pass_high(s: THigh): TBytes;
begin
  pass_high := s;
end;

function result15: TSet15;
begin
  result15 := [100, 150, 210];
end;

function result6: TSet6;
begin
  result6 := [0, 47];
end;

function value5(s: TSet5): TSet5;
begin
  value5 := s + [9];
end;

function value12(const s: TSet12; t: TSet12): TSet12;
begin
  value12 := s + t;
end;

procedure layouts;
var
  a: TSet15;
  b: TSet6;
  c, c2: TSet5;
  guard: array[0..3] of LongInt;
  d, e: TSet12;
begin
  a := result15;
  b := result6;
  writeln('results ', 100 in a, ' ', 150 in a, ' ', 210 in a, ' ', 101 in a, ' ', 0 in b, ' ', 47 in b, ' ', 1 in b);
  guard[0] := 7;
  c := [8, 47];
  c2 := value5(c);
  d := [0];
  e := [95];
  d := value12(d, e);
  writeln('values ', 8 in c2, ' ', 9 in c2, ' ', 47 in c2, ' ', 10 in c2, ' ', 0 in d, ' ', 95 in d, ' ', 50 in d, ' ',
          guard[0]);
end;

begin
  bs := [200..210];
  show('const', bs);
  bs := [1, 150, 199];
  r := bs * [100..200];
  show('times', r);
  r := bs + [210..212, 3];
  show('plus', r);
  r := bs - [150];
  show('minus', r);
  h := [150, 205];
  show('high', h);
  writeln('in ', 150 in h, ' ', 205 in h, ' ', 100 in h, ' ', 210 in h);
  h := h + [100, 210];
  show('high2', h);
  bs := h;
  show('widened', bs);
  n := [201, 214];
  show('narrow', n);
  n := n * [200..205];
  show('narrow2', n);
  writeln('cmp ', h = [100, 150, 205, 210], ' ', [150] <= h, ' ', n = [201], ' ', h <> [150]);
  show('typed', typed_high);
  show('typed2', typed_narrow);
  show('typed3', pass_high(typed_high));
  show('param', pass_high([101, 209]));
  lo := 203; hi := 206;
  n := [lo..hi, 200];
  show('vars', n);
  i := 208;
  h := [i, 105];
  Include(h, 199); Exclude(h, 105);
  show('incl', h);
  cs := [c12, c20];
  show_colours(cs);
  show_colours(typed_colours);
  cs := cs + [c9..c10];
  show_colours(cs);
  c := c19;
  writeln('cin ', c in cs, ' ', c20 in cs, ' ', c11 in cs, ' ', c in typed_colours);
  layouts;
end.
