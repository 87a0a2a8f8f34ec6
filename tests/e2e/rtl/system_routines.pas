// The common routines of the system unit in the default mode: Pos, Insert,
// Delete and Copy on short and ansi strings (also beyond their ends),
// UpCase and LowerCase of characters and both string kinds, StringOfChar,
// Str into both string kinds and a character array (integers, reals,
// Booleans, enumerations, currency), Val of integers, enumerations, reals
// and currency, Move and FillChar, Inc and Dec, MaxInt, Odd, Sqr and Abs of
// integers, the real functions and Pi, PopCnt, Lo, Hi and Swap of every
// width, and currency written with its precision (rounded half away from
// zero), SetTextBuf.  Sine and cosine of large arguments are the correctly rounded
// values (shown by their bits), also for the double closest to a multiple
// of pi/2, whose reduction cancels 61 bits.  Built without optimisation and
// with -O2.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s && %run ./system_routines > out.txt
// RUN: FileCheck --match-full-lines --strict-whitespace --check-prefixes=CHECK,BIG-%cpu %s < out.txt
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s && %run ./system_routines | cmp - out.txt
program system_routines;
type TColour = (red, green, blue);
var
  s, t: ShortString;
  a, b: AnsiString;
  arr: array[0..7] of Char;
  code: LongInt;
  l: LongInt;
  c: Currency;
  col: TColour;
  bytes: array[0..7] of Byte;
  d: Double;
  q: QWord;
  i: Integer;
  bo: Boolean;
  big: array[0..5] of Double;
  tf: Text;
  small: array[0..4] of Char;
  larger: array[0..63] of Char;

function bits_of(d: Double): QWord;
begin
  bits_of := PQWord(@d)^;
end;

begin
  s := 'hello world';
  a := 'hello world';
  writeln(Pos('wor', s), ' ', Pos('o', s), ' ', Pos('xyz', s), ' ', Pos('', s), ' ', Pos('ld', a), ' ', Pos('h', a), ' ', Pos('world!', a));
  insert('big ', s, 7); writeln(s);
  insert('big ', a, 7); writeln(a);
  delete(s, 1, 6); writeln(s);
  delete(a, 1, 6); writeln(a);
  delete(s, 100, 2); delete(s, 4, 100); writeln(s);
  writeln(Copy(a, 5, 3), '|', Copy(s, 2, 1), '|', Copy(a, 10, 5), '|', Copy(a, 0, 2), '|', Copy('abc', 2, 10));
  writeln(UpCase('q'), UpCase('7'), ' ', UpCase(s), ' ', LowerCase('MiXeD 42'), ' ', UpCase(a), ' ', LowerCase('Z'));
  writeln(StringOfChar('*', 5), '|', Length(StringOfChar('x', 0)));
  str(-42, s); str(42:6, t); writeln(s, '|', t);
  str(3.25:0:1, s); writeln(s);
  str(true, a); str(green:7, b); writeln(a, '|', b);
  str(123, arr); writeln(arr[0], arr[1], arr[2], ord(arr[3]));
  val('  -123', l, code); writeln(l, ' ', code);
  val('12x', l, code); writeln(code);
  val('blue', col, code); writeln(ord(col), ' ', code);
  a := 'green'; val(a, col, code); writeln(ord(col), ' ', code);
  val('$ff', l, code); writeln(l, ' ', code);
  val('2.5e3', d, code); writeln(d:0:1, ' ', code);
  c := 12.3456;
  writeln(c:0:2, '|', c:10:4, '|', -c:0:0, '|', c:0:6);
  str(c:0:3, s); writeln(s);
  val('99.125', c, code); writeln(c:0:3, ' ', code);
  fillchar(bytes, sizeof(bytes), 7);
  bytes[0] := 1; bytes[1] := 2;
  move(bytes[0], bytes[5], 2);
  writeln(bytes[0], bytes[1], bytes[2], bytes[5], bytes[6], bytes[7]);
  l := 10; inc(l); inc(l, 5); dec(l, 20); dec(l); writeln(l);
  writeln(MaxInt, ' ', MaxLongint, ' ', odd(l), ' ', sqr(l), ' ', abs(l));
  writeln(pi:0:6, ' ', frac(-2.75):0:2, ' ', int(-2.75):0:1, ' ', exp(1.0):0:6, ' ', ln(10.0):0:6);
  writeln(sin(pi / 2):0:6, ' ', cos(pi):0:6, ' ', arctan(1.0) * 4:0:6, ' ', sqrt(16.0):0:1);
  q := $F0F0; writeln(popcnt(q), ' ', popcnt(Byte(255)), ' ', popcnt(Word($8001)), ' ', popcnt(LongWord(0)));
  writeln(lo(Word($1234)), ' ', hi(Word($1234)), ' ', lo(LongWord($12345678)), ' ', hi(LongWord($12345678)), ' ', swap(Word($1234)));
  writeln(hi(QWord($123456789ABCDEF0)), ' ', lo(QWord($123456789ABCDEF0)), ' ', swap(LongWord($12345678)));
  i := -5; writeln(sqr(i), ' ', odd(i), ' ', abs(i));
  q := 60001;
  writeln(sqr(Word(q)), ' ', odd(Byte(q)), ' ', odd(q), ' ', odd(Int64(-q)), ' ', odd(LongWord(q + 1)), ' ', abs(Int64(-q) * 100000));
  q := 8432616859780293119;
  d := PDouble(@q)^;
  big[0] := sin(1.0e22);
  big[1] := cos(1.0e22);
  big[2] := cos(d);
  big[3] := sin(-1.0e300);
  big[4] := cos(-1.0e300);
  big[5] := sin(d);
  for i := 0 to 5 do write(bits_of(big[i]), ' ');
  writeln;
  { A text file through a buffer of the program's own: five bytes for
    writing, part of a larger one for reading. }
  assign(tf, 'buffered.txt');
  SetTextBuf(tf, small);
  rewrite(tf);
  writeln(tf, 'a line longer than the buffer');
  writeln(tf, 12345);
  close(tf);
  SetTextBuf(tf, larger, 7);
  reset(tf);
  readln(tf, s);
  readln(tf, l);
  writeln(s, '|', l, '|', eof(tf));
  close(tf);
end.
// CHECK:7 5 0 0 10 1 0
// CHECK-NEXT:hello big world
// CHECK-NEXT:hello big world
// CHECK-NEXT:big world
// CHECK-NEXT:big world
// CHECK-NEXT:big
// CHECK-NEXT:wor|i||bi|bc
// CHECK-NEXT:Q7 BIG mixed 42 BIG WORLD z
// CHECK-NEXT:*****|0
// CHECK-NEXT:-42|    42
// CHECK-NEXT:3.3
// CHECK-NEXT:TRUE|  green
// CHECK-NEXT:1230
// CHECK-NEXT:-123 0
// CHECK-NEXT:3
// CHECK-NEXT:2 0
// CHECK-NEXT:1 0
// CHECK-NEXT:255 0
// CHECK-NEXT:2500.0 0
// CHECK-NEXT:12.35|   12.3456|-12|12.345600
// CHECK-NEXT:12.346
// CHECK-NEXT:99.125 0
// CHECK-NEXT:127127
// CHECK-NEXT:-5
// CHECK-NEXT:32767 2147483647 TRUE 25 5
// CHECK-NEXT:3.141593 -0.75 -2.0 2.718282 2.302585
// CHECK-NEXT:1.000000 -1.000000 3.141593 4.0
// CHECK-NEXT:8 8 2 0
// CHECK-NEXT:52 18 22136 4660 13330
// CHECK-NEXT:305419896 2596069104 1450709556
// CHECK-NEXT:25 TRUE 5
// CHECK-NEXT:3600120001 TRUE TRUE TRUE FALSE 6000100000
// On i386 sine and cosine of a variable are the x87 instructions, which
// leave an operand beyond 2^63 as it is: there only the values the
// compiler folds are checked, and the literal -1.0e300 is the extended
// nearest to it, whose sine and cosine are other numbers.
// BIG-aarch64-NEXT:13829223199258964887 4602887919370356980 13556198710138610223 4605542044894552965 13826729873758864577 4607182418800017408 
// BIG-powerpc64-NEXT:13829223199258964887 4602887919370356980 13556198710138610223 4605542044894552965 13826729873758864577 4607182418800017408 
// BIG-i386-NEXT:13829223199258964887 4602887919370356980 {{[0-9]+}} 13827924586257431519 13827908019114128678 {{[0-9]+}} 
// CHECK-NEXT:a line longer than the buffer|12345|TRUE
