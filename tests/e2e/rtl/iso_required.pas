// The required procedures and functions of an ISO program, with their
// values at the edges: the arithmetic functions at 0 and at values whose
// reduction or scaling is hard (sine and cosine of 1e6, exp near its
// limits, ln of a subnormal), trunc and round (half away from zero, also
// for the largest value below one half), the ordinal functions on
// enumerations, characters, integers and Booleans, odd, new and dispose
// with a variant's tag, pack and unpack, and page (a form feed, shown as
// #, after a line end when the line is open).  Each error case is a
// build of its own: ln of 0 and of a negative value and sqrt of a negative
// value end the program with run-time error 207, an exp beyond the reals
// with 205, trunc and round beyond the integers with 201, get and read past
// the end of a file with 100, writing a file being read with 105, and
// dispose of nil or of a pointer disposed already with 204; the
// report names the main program's code, and nothing after the error runs.
// Built without optimisation and with -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./iso_required | tr '\f' '#' > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s && %run ./iso_required | tr '\f' '#' | cmp - out.txt
// Input is read only when the program asks for it: the program never reads
// its input, which never comes, and ends.
// RUN: timeout 10 %run ./iso_required < <(sleep 30 2> /dev/null) | tr '\f' '#' | cmp - out.txt
// RUN: for case in LN_ZERO:207 LN_NEGATIVE:207 SQRT_NEGATIVE:207 EXP_OVERFLOW:205 TRUNC_RANGE:201 \
// RUN:     ROUND_RANGE:201 GET_PAST_END:100 READ_PAST_END:100 WRITE_WHILE_READING:105 DISPOSE_NIL:204 \
// RUN:     DISPOSE_TWICE:204; do \
// RUN:   name=${case/:*/}; code=${case#*:}; \
// RUN:   for level in '' -O2; do \
// RUN:     %rtl_qxc $level -d$name -FU%t -FE%t %s > /dev/null || exit 1; \
// RUN:     %run ./iso_required > $name.out 2> $name.err; status=$?; \
// RUN:     test $status -eq $code || { echo "$name: status $status"; exit 1; }; \
// RUN:     test "$(cat $name.out)" = before || { echo "$name: output $(cat $name.out)"; exit 1; }; \
// RUN:     grep -qx "Runtime error $code at \$[0-9A-F]\{%{ptr_hex}\}" $name.err || { echo "$name: $(cat $name.err)"; exit 1; }; \
// RUN:     python3 %{inputs}/in_routine.py %{tool_prefix}nm iso_required main < $name.err > /dev/null || exit 1; \
// RUN:   done; \
// RUN: done
{$mode iso}
program iso_required(input, output);

type
  colour = (red, green, blue);
  shape = (circle, square);
  figure = record
    id: integer;
    case kind: shape of
      circle: (radius: real);
      square: (side: integer)
  end;
  link = ^figure;
  word4 = packed array[1..4] of char;

var
  i, n: integer;
  x: real;
  c: char;
  b: boolean;
  k: colour;
  p, q: link;
  unpacked: array[1..8] of char;
  packed4: word4;
  f: file of integer;

begin
{$ifdef LN_ZERO} writeln('before'); x := 0.0; x := ln(x); writeln('after'); {$endif}
{$ifdef LN_NEGATIVE} writeln('before'); x := -1.0; x := ln(x); writeln('after'); {$endif}
{$ifdef SQRT_NEGATIVE} writeln('before'); x := sqrt(-4.0); writeln('after'); {$endif}
{$ifdef EXP_OVERFLOW} writeln('before'); x := 710.0; x := exp(x); writeln('after'); {$endif}
{$ifdef TRUNC_RANGE} writeln('before'); i := trunc(3.0e9); writeln('after'); {$endif}
{$ifdef ROUND_RANGE} writeln('before'); i := round(-2147483648.5); writeln('after'); {$endif}
{$ifdef GET_PAST_END} writeln('before'); rewrite(f); reset(f); get(f); writeln('after'); {$endif}
{$ifdef READ_PAST_END} writeln('before'); rewrite(f); f^ := 1; put(f); reset(f); read(f, i); read(f, i); writeln('after'); {$endif}
{$ifdef WRITE_WHILE_READING} writeln('before'); rewrite(f); reset(f); write(f, 1); writeln('after'); {$endif}
{$ifdef DISPOSE_NIL} writeln('before'); p := nil; dispose(p); writeln('after'); {$endif}
{$ifdef DISPOSE_TWICE} writeln('before'); new(p); q := p; dispose(p); dispose(q); writeln('after'); {$endif}
  writeln('maxint ', maxint:1, ' ', -maxint:1);
  writeln('abs ', abs(-7):1, ' ', abs(7):1, ' ', abs(-2.5):4:1);
  writeln('sqr ', sqr(-12):1, ' ', sqr(1.5):5:2);
  writeln('sin ', sin(0.0):4:1, ' ', sin(3.141592653589793 / 6):8:6, ' ', sin(-1.0e6):9:6);
  writeln('cos ', cos(0.0):4:1, ' ', cos(3.141592653589793 / 3):8:6, ' ', cos(1.0e6):9:6);
  writeln('exp ', exp(0.0):4:1, ' ', exp(1.0):17:15, ' ', exp(-745.5):4:1, ' ', exp(709.0):1);
  writeln('ln ', ln(1.0):4:1, ' ', ln(2.0):17:15, ' ', ln(1.0e-310):10:5);
  writeln('sqrt ', sqrt(0.0):4:1, ' ', sqrt(2.0):17:15, ' ', sqrt(1.0e300):1);
  writeln('arctan ', arctan(0.0):4:1, ' ', 4 * arctan(1.0):17:15, ' ', arctan(-1.0e30):17:15);
  writeln('trunc ', trunc(2.7):1, ' ', trunc(-2.7):1, ' ', trunc(2147483647.9):1);
  writeln('round ', round(2.5):1, ' ', round(-2.5):1, ' ', round(0.49999999999999994):1, ' ', round(-3.49):1);
  k := green;
  writeln('ord ', ord(k):1, ' ', ord('A'):1, ' ', ord(true):1, ' ', ord(-5):1);
  writeln('chr ', chr(72), chr(105), ' ', ord(chr(0)):1);
  writeln('succ ', ord(succ(red)):1, ' ', succ('y'), ' ', succ(-1):1, ' ', succ(false));
  writeln('pred ', ord(pred(blue)):1, ' ', pred('b'), ' ', pred(0):1, ' ', pred(true));
  writeln('odd ', odd(7), ' ', odd(-3), ' ', odd(0), ' ', odd(maxint));
  new(p, square);
  p^.kind := square;
  p^.side := 3;
  p^.id := 1;
  writeln('new ', p^.id:1, ' ', p^.side:1);
  dispose(p, square);
  new(p);
  p^.kind := circle;
  p^.radius := 0.5;
  writeln('new ', p^.radius:3:1);
  dispose(p);
  for i := 1 to 8 do unpacked[i] := chr(ord('a') + i - 1);
  pack(unpacked, 3, packed4);
  writeln('pack ', packed4);
  packed4 := 'WXYZ';
  unpack(packed4, unpacked, 5);
  for i := 1 to 8 do write(unpacked[i]);
  writeln;
  write('page');
  page(output);
  writeln('next page');
  page;
  writeln('last');
end.
// CHECK:maxint 2147483647 -2147483647
// CHECK-NEXT:abs 7 7  2.5
// CHECK-NEXT:sqr 144  2.25
// CHECK-NEXT:sin  0.0 0.500000  0.349994
// CHECK-NEXT:cos  1.0 0.500000  0.936752
// CHECK-NEXT:exp  1.0 2.718281828459045  0.0  8.2E+307
// CHECK-NEXT:ln  0.0 0.693147180559945 -713.80138
// CHECK-NEXT:sqrt  0.0 1.414213562373095  1.0E+150
// CHECK-NEXT:arctan  0.0 3.141592653589793 -1.570796326794897
// CHECK-NEXT:trunc 2 -2 2147483647
// CHECK-NEXT:round 3 -3 0 -3
// CHECK-NEXT:ord 1 65 1 -5
// CHECK-NEXT:chr Hi 0
// CHECK-NEXT:succ 1 z 0 TRUE
// CHECK-NEXT:pred 1 a -1 FALSE
// CHECK-NEXT:odd TRUE TRUE FALSE TRUE
// CHECK-NEXT:new 1 3
// CHECK-NEXT:new 0.5
// CHECK-NEXT:pack cdef
// CHECK-NEXT:abcdWXYZ
// CHECK-NEXT:page
// CHECK-NEXT:#next page
// CHECK-NEXT:#last
