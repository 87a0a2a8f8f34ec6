// Under -OoSTRENGTH a counting loop whose start is constant gets its
// products of the loop variable and a factor the loop does not change
// (a constant, a value parameter) as temporaries that start at
// start * factor and grow by the factor after each iteration (Inc, or Dec
// downwards), and its elements a[i] of 12-byte records as a pointer that
// moves by one element.  Two equal products share one temporary.  Left
// alone: a loop whose start is not constant, a loop with continue (it would
// skip the steps), a factor the loop changes (a global written in the
// body), elements of 8 bytes (a power of two).  The program prints the same
// with and without the switch.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s && %run ./induction_variables > plain.txt
// RUN: %rtl_qxc -OoSTRENGTH -vp -FE%t -FU%t %s > /dev/null && %run ./induction_variables > reduced.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt reduced.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefix=TREE %s < tree.log
program induction_variables;
{$mode objkzr}

type
  TTriple = record
    a, b, c: LongInt;
  end;
  TPair = record
    a, b: LongInt;
  end;

var
  triples: array[0..9] of TTriple;
  pairs: array[0..9] of TPair;
  k: LongInt;

// TREE-LABEL: Products(LongInt;LongInt);
procedure Products(n, m: LongInt);
var
  i, j, s, t: LongInt;
begin
  s := 0;
  t := 0;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+2]],3){{.*}}inlinenumber = in_inc_x
  // TREE-NOT: inlinenumber = in_inc_x
  for i := 1 to n do begin
    s := s + i * 7;
    t := t + 7 * i + i * 7;
  end;
  writeln(s, ' ', t);
  s := 0;
  // TREE-NOT: inlinenumber = in_dec_x
  for i := n downto 2 do s := s + i * 3;
  writeln(s);
  s := 0;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],3){{.*}}inlinenumber = in_inc_x
  for i := 1 to n do s := s + i * m;
  writeln(s);
  s := 0;
  // TREE-NOT: inlinenumber = in_inc_x
  for i := n to 10 do s := s + i * 2;
  writeln(s);
  s := 0;
  // TREE-NOT: inlinenumber = in_inc_x
  for i := 1 to n do begin
    if i = 3 then continue;
    s := s + i * 5;
  end;
  writeln(s);
  s := 0;
  // The inner loop's step comes first: the outer one's follows the body.
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+3]],5){{.*}}inlinenumber = in_inc_x
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],3){{.*}}inlinenumber = in_inc_x
  for i := 1 to 3 do
    for j := 1 to n do s := s + i * 10 + j * 100;
  writeln(s);
  s := 0;
  // TREE-NOT: inlinenumber = in_inc_x
  for i := 1 to n do begin
    s := s + i * k;
    k := k + 1;
  end;
  writeln(s, ' ', k);
end;

// TREE-LABEL: Elements;
procedure Elements;
var
  i, s: LongInt;
begin
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],3){{.*}}inlinenumber = in_inc_x
  for i := 0 to 9 do begin
    triples[i].a := i;
    triples[i].b := i * 2;
    triples[i].c := triples[i].a + triples[i].b;
    pairs[i].a := i;
    pairs[i].b := pairs[i].a * 3;
  end;
  s := 0;
  // TREE: (inlinen, {{.*}}pos = ([[@LINE+1]],3){{.*}}inlinenumber = in_dec_x
  for i := 9 downto 0 do s := s + triples[i].c * (i + 1) + pairs[i].b;
  writeln(s);
  for i := 0 to 4 do begin
    if i = 2 then break;
    triples[i].c := 0;
  end;
  writeln(triples[0].c, ' ', triples[2].c);
end;

begin
  k := 1;
  Products(4, 3);
  Products(0, 5);
  Elements;
end.
// OUT:      70 140
// OUT-NEXT: 27
// OUT-NEXT: 30
// OUT-NEXT: 98
// OUT-NEXT: 35
// OUT-NEXT: 3240
// OUT-NEXT: 30 5
// OUT-NEXT: 0 0
// OUT-NEXT: 0
// OUT-NEXT: 0
// OUT-NEXT: 110
// OUT-NEXT: 0
// OUT-NEXT: 0
// OUT-NEXT: 0 5
// OUT-NEXT: 1125
// OUT-NEXT: 0 6
