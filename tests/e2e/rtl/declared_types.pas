// Types whose bounds are constant expressions (subranges, array indices,
// set bases, variant labels and a typed constant's subrange, which an `=`
// ends), and variant parts whose fields are pointer types written with a
// caret: first in a variant, with no field before it, nested, and in the
// anonymous record of a variable; in every mode.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mobjkzr -O2 %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mdelphi %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mdelphi -O2 %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mtp %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mtp -O2 %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Miso %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Miso -O2 %s
// RUN: %run ./declared_types | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:0 3 1 8 -4 2 ad 1 5
// CHECK-NEXT:14 3 1 2 4 5
// CHECK-NEXT:TRUE FALSE
// CHECK-NEXT:42
// CHECK-NEXT:17
// CHECK-NEXT:17
// CHECK-NEXT:k 17
// CHECK-EMPTY:

const
  n = 4;
  limit: 1..n * 2 = n + 1;

type
  TColour = (red, green, blue, cyan);
  TIndex = 0..n - 1;
  TDouble = 1..n * 2;
  TSigned = -n..n div 2;
  TLetters = 'a'..chr(ord('a') + n - 1);
  TWarm = red..pred(blue);
  TBits = set of 0..n * 2 - 1;
  TVector = array[0..n - 1] of integer;
  TGrid = array[1..n - 2, n..n + 1] of char;
  TCell = record
    case kind: integer of
      n - 1: (count: integer);
      n + 1: (ratio: real)
  end;
  TLink = record
    case boolean of
      true: (value: integer);
      false: (next: ^integer)
  end;
  TBoth = record
    case tag: TColour of
      red: (case boolean of
              true: (p: ^char);
              false: (q: ^TLink));
      green: (r: ^real)
  end;
  TCaretFirst = record
    case byte of
      0: (a: ^integer; b: ^char)
  end;

var
  v: TVector;
  g: TGrid;
  bits: TBits;
  i: TIndex;
  cell: TCell;
  link, other: TLink;
  both: TBoth;
  first: TCaretFirst;
  number: integer;
  letter: char;
  anonymous: record case boolean of true: (z: ^integer) end;

begin
  writeln(low(TIndex), ' ', high(TIndex), ' ', low(TDouble), ' ', high(TDouble), ' ',
          low(TSigned), ' ', high(TSigned), ' ', low(TLetters), high(TLetters), ' ',
          ord(high(TWarm)), ' ', limit);
  for i := low(TIndex) to high(TIndex) do v[i] := i * i;
  writeln(v[0] + v[1] + v[2] + v[3], ' ', high(v), ' ', low(g), ' ', high(g), ' ', low(g[1]), ' ', high(g[1]));
  bits := [0, n * 2 - 1];
  writeln(7 in bits, ' ', 4 in bits);
  cell.kind := n - 1;
  cell.count := 42;
  writeln(cell.count);
  number := 17;
  link.next := @number;
  other := link;
  writeln(other.next^);
  letter := 'k';
  both.p := @letter;
  both.r := nil;
  both.q := @other;
  writeln(both.q^.next^);
  first.b := @letter;
  anonymous.z := @number;
  writeln(first.b^, ' ', anonymous.z^);
end.
