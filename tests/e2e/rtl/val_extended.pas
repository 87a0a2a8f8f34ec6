// Val and Read give an Extended the nearest x87 extended value of the text
// (ties to even), from up to 38 significant digits: a tenth, a third of 24
// digits, the largest finite value and one beyond (code at its last
// character), the smallest subnormal and the smallest normal, a text below
// half the smallest subnormal (zero), a 30-digit integer, the exact
// midpoint between 1 and its successor (to the even 1) and a text just
// above it.  The values are shown by their sign-and-exponent word and
// mantissa.  Read takes the same values from a text file; a literal is the
// same number.  Written in fixed form an Extended shows up to 21
// significant digits (all its mantissa tells), a Double 17.
// REQUIRES: rtl, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./val_extended | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./val_extended | FileCheck --match-full-lines %s
// CHECK: 0 3FFB CCCCCCCCCCCCCCCD 0.1
// CHECK-NEXT: 0 3FFD AAAAAAAAAAAAAAAB 0.333333333333333333333333
// CHECK-NEXT: 0 7FFE FFFFFFFFFFFFFFFF 1.18973149535723176502e4932
// CHECK-NEXT: 8 0000 0000000000000000 1.2e4932
// CHECK-NEXT: 0 0000 0000000000000001 3.6e-4951
// CHECK-NEXT: 0 0001 8000000000000000 3.3621031431120935063e-4932
// CHECK-NEXT: 0 0000 0000000000000000 1e-4960
// CHECK-NEXT: 0 405F C77487FB61B9F077 123456789012345678901234567890
// CHECK-NEXT: 0 C000 A000000000000000 -2.5
// CHECK-NEXT: 0 3FFF 8000000000000000 1.0000000000000000000542101086242752217003726400434970855712890625
// CHECK-NEXT: 0 3FFF 8000000000000001 1.0000000000000000000542101086242752218
// CHECK-NEXT: 0 4000 ADF85458A2BB4A9B 2.718281828459045235360287
// CHECK-NEXT: read 3FFB CCCCCCCCCCCCCCCD 3FFE B333333333333333
// CHECK-NEXT: literal TRUE TRUE
// CHECK-NEXT: write 0.3333333333333333333420 0.3333333333333333100000 1.41421356237309504876 123456789012345678904
program val_extended;

type
  TParts = packed record
    mantissa: QWord;
    top: Word;
  end;

const
  count = 12;
  texts: array[0..count - 1] of AnsiString = (
    '0.1', '0.333333333333333333333333', '1.18973149535723176502e4932', '1.2e4932', '3.6e-4951',
    '3.3621031431120935063e-4932', '1e-4960', '123456789012345678901234567890', '-2.5',
    '1.0000000000000000000542101086242752217003726400434970855712890625',
    '1.0000000000000000000542101086242752218', '2.718281828459045235360287');

function hex(q: QWord; digits: LongInt): ShortString;
const
  hexdigit: array[0..15] of Char = '0123456789ABCDEF';
var
  i: LongInt;
begin
  hex := '';
  for i := digits - 1 downto 0 do
    hex := hex + hexdigit[(q shr (4 * i)) and 15];
end;

function parts(const x: Extended): ShortString;
var
  p: TParts;
begin
  Move(x, p, SizeOf(p));
  parts := hex(p.top, 4) + ' ' + hex(p.mantissa, 16);
end;

var
  i: LongInt;
  code: LongInt;
  x, y: Extended;
  d: Double;
  t: Text;
begin
  for i := 0 to count - 1 do begin
    Val(texts[i], x, code);
    if code <> 0 then x := 0;
    writeln(code, ' ', parts(x), ' ', texts[i]);
  end;
  Assign(t, 'numbers.txt');
  Rewrite(t);
  writeln(t, ' 0.1   0.7');
  Close(t);
  Reset(t);
  readln(t, x, y);
  Close(t);
  writeln('read ', parts(x), ' ', parts(y));
  writeln('literal ', x = 0.1, ' ', y = 0.7);
  x := 1;
  x := x / 3;
  d := x;
  y := 2;
  y := Sqrt(y);
  write('write ', x:0:22, ' ', d:0:22, ' ', y:0:20);
  Val('123456789012345678901', x, code);
  writeln(' ', x:0:0);
end.
