// Errors that ISO programs must have detected stop the program with a
// run-time error under -Cr -Co: a case statement whose selector no label
// names (201), succ of an enumeration's last value and pred of its first
// (201), an integer sqr beyond the integers (as the product x * x: 215
// where the product of two integers is an integer's width, 201 where it is
// wider and the result is checked against the integers), an index of
// another subrange of the array's enumeration outside the array's bounds
// (201), and pack beyond the unpacked array (201).  Each case is a build
// of its own; what comes before the error runs, nothing after it.  Without
// the error the program runs to its end.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Cr -Co -FU%t -FE%t %s && %run ./iso_errors | FileCheck --match-full-lines %s
// RUN: if [ %cpu = i386 ]; then square=215; else square=201; fi; \
// RUN: for case in CASE:201 SUCC:201 PRED:201 SQR:$square SQR_CALL:$square INDEX:201 PACK:201; do \
// RUN:   name=${case/:*/}; code=${case#*:}; \
// RUN:   %rtl_qxc -Cr -Co -d$name -FU%t -FE%t %s > /dev/null || exit 1; \
// RUN:   %run ./iso_errors > $name.out 2> $name.err; status=$?; \
// RUN:   test $status -eq $code || { echo "$name: status $status"; exit 1; }; \
// RUN:   test "$(cat $name.out)" = before || { echo "$name: output $(cat $name.out)"; exit 1; }; \
// RUN:   grep -qx "Runtime error $code at \$[0-9A-F]\{%{ptr_hex}\}" $name.err || { echo "$name: $(cat $name.err)"; exit 1; }; \
// RUN: done
// CHECK: before
// CHECK-NEXT: case two square 10000 calls 1 succ 2 pred 0
// CHECK-NEXT: index 7 pack 3 4
// CHECK-NEXT: after
{$mode iso}
program iso_errors(output);

type
  colour = (red, yellow, green, blue);

var
  i, x, calls: integer;
  c: colour;
  pale: red..yellow;
  warm: array[yellow..green] of integer;
  u: array[1..4] of integer;
  p: packed array[1..2] of integer;

function hundred: integer;
begin
  calls := calls + 1;
  hundred := 100
end;

function big: integer;
begin
  big := 100000
end;

{ The values the errors start from, out of the constants' reach. }
function valueof(k: colour): colour;
begin
  valueof := k
end;

begin
  writeln('before');
  i := 5;
{$ifdef CASE} case i of 1: writeln('one'); 2: writeln('two') end; {$endif}
{$ifdef SUCC} c := valueof(blue); c := succ(c); {$endif}
{$ifdef PRED} c := valueof(red); c := pred(c); {$endif}
{$ifdef SQR} x := big; x := sqr(x); {$endif}
{$ifdef SQR_CALL} writeln(sqr(big):1); {$endif}
{$ifdef INDEX} pale := valueof(red); warm[pale] := 1; {$endif}
{$ifdef PACK} i := big; pack(u, i, p); {$endif}
  i := 2;
  case i of
    1: write('case one');
    2: write('case two')
  end;
  calls := 0;
  x := sqr(hundred);
  write(' square ', x:1, ' calls ', calls:1);
  c := yellow;
  write(' succ ', ord(succ(c)):1, ' pred ', ord(pred(c)):1);
  writeln;
  pale := yellow;
  warm[pale] := 7;
  for i := 1 to 4 do u[i] := i;
  i := 3;
  pack(u, i, p);
  writeln('index ', warm[yellow]:1, ' pack ', p[1]:1, ' ', p[2]:1);
  writeln('after')
end.
