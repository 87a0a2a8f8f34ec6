// A 64-bit value converted to a narrower integer keeps only the bits of
// that type, however it was computed and wherever it goes next: explicit
// conversions of sums, xors, shifts and nots to each narrower type, the
// same stored in register variables and widened again, and 32-bit
// operations (subtraction, and, xor) that the compiler narrows from 64-bit
// ones whose operand became a negation (x * $FFFFFFFF), also as arguments
// of byte, word and longword parameters.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./narrowed_64bit | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./narrowed_64bit | FileCheck --match-full-lines %s
// CHECK:longword 6 4294967290 2 4294967290
// CHECK-NEXT:longint 6 2 -1 -1099511627778
// CHECK-NEXT:word 6 65530 2 65535
// CHECK-NEXT:smallint 6 -6 2 -1
// CHECK-NEXT:byte 6 250 2 255
// CHECK-NEXT:shortint 6 -6 2 -1
// CHECK-NEXT:locals 4294967290 4294967290 6 6 -3 -3 65530 65530 4 4
// CHECK-NEXT:widened 4294967291 1 4294967295 6
// CHECK-NEXT:narrowed -1 122 -3003 4000000001
// CHECK-NEXT:arguments 249 62532 4000000002 113
// CHECK-EMPTY:
program narrowed_64bit;

var
  q: QWord;
  i: Int64;

procedure byte_arg(b: Byte); begin write(' ', b); end;
procedure word_arg(w: Word); begin write(' ', w); end;
procedure longword_arg(l: LongWord); begin write(' ', l); end;

procedure locals(q: QWord; i: Int64);
var
  w1, w2: LongWord;
  l1: LongInt;
  wd: Word;
  r1, r2, r3: QWord;
  s1: Int64;
begin
  w1 := not q;
  r1 := w1;
  w2 := q + 1;
  r2 := w2;
  l1 := i + 2;
  s1 := l1;
  wd := not q;
  r3 := wd;
  writeln('locals ', w1, ' ', r1, ' ', w2, ' ', r2, ' ', l1, ' ', s1, ' ', wd, ' ', r3, ' ', LongInt(not i), ' ',
          Int64(LongInt(not i)));
end;

procedure narrowing(pl: LongInt; psw: SmallInt; plw: LongWord; pb: Byte);
var
  l, r: LongInt;
  sw: SmallInt;
  b: Byte;
  lw: LongWord;
begin
  l := 5;
  // A product by $FFFFFFFF is a negation in 32 bits.
  r := l - ($FFFFFFFF * pl) + pl;
  b := (pb shr 1) - ((pl or -7) * $FFFFFFFF);
  sw := psw and LongInt(-(Int64(pl) * $FFFFFFFF));
  lw := plw or (pl and -(Int64(plw) * $FFFFFFFF));
  writeln('narrowed ', r, ' ', b, ' ', sw, ' ', lw);
  write('arguments');
  byte_arg((Int64(pl) * $FFFFFFFF) xor pb);
  word_arg(psw xor (Int64(pl) * $FFFFFFFF));
  longword_arg(plw xor ($FFFFFFFF * Int64(pl)));
  byte_arg(-(Int64(pl) * $FFFFFFFF) xor 140);
  writeln;
end;

begin
  q := (QWord(1) shl 40) + 5;
  i := -(Int64(1) shl 40) - 6;
  writeln('longword ', LongWord(q + 1), ' ', LongWord(i), ' ', LongWord(q shr 39), ' ', LongWord(not q));
  writeln('longint ', LongInt(q + 1), ' ', LongInt(q xor 7), ' ', LongInt(not (q and $FFFFFFFF00000000)), ' ',
          Int64(not q) + 4);
  writeln('word ', Word(q + 1), ' ', Word(i), ' ', Word(q shr 39), ' ', Word(q or $FFFF));
  writeln('smallint ', SmallInt(q + 1), ' ', SmallInt(i), ' ', SmallInt(q shr 39), ' ', SmallInt(q or $FFFF));
  writeln('byte ', Byte(q + 1), ' ', Byte(i), ' ', Byte(q shr 39), ' ', Byte(q or $FF));
  writeln('shortint ', ShortInt(q + 1), ' ', ShortInt(i), ' ', ShortInt(q shr 39), ' ', ShortInt(q or $FF));
  locals(q, i + 1);
  writeln('widened ', QWord(LongWord(q)) + 4294967286, ' ', Int64(LongInt(q xor 4)), ' ', QWord(LongWord(q or $FFFFFFFF)),
          ' ', QWord(Word(i + 12)));
  narrowing(-3, -3001, 4000000001, 250);
end.
