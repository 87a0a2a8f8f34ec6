// The everyday routines of the system unit over strings and memory: Pos
// from an offset (short, ansi and unicode strings and characters, offsets
// at and outside the ends), Copy from an index below 1 (the count is kept),
// FillByte, FillWord and FillDWord (also counts of 0 and below, the bytes
// around left alone), IndexByte and IndexWord (found, not found, a limit
// short of the value, no limit), CompareByte (the sign and size of the
// first difference, unsigned bytes), the rotations of every width by one
// and by a count (constants folded and variables, counts beyond the width),
// and HexStr, OctStr and BinStr (cut to the lowest digits, zeros in front,
// negative values in their own width, a pointer).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./everyday_routines | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./everyday_routines | FileCheck --match-full-lines --strict-whitespace %s
program everyday_routines;
var
  s: ShortString;
  a: AnsiString;
  u: UnicodeString;
  i: LongInt;
  bytes: array[0..11] of Byte;
  words: array[0..5] of Word;
  dwords: array[0..3] of DWord;
  other: array[0..11] of Byte;
  b: Byte;
  w: Word;
  d: DWord;
  q: QWord;
  n, big: Byte;
  l: LongInt;
  i64: Int64;
  p: Pointer;

procedure show_bytes;
var
  i: LongInt;
begin
  for i := 0 to 11 do write(HexStr(bytes[i], 2), ' ');
  writeln;
end;

begin
  s := 'abcabcab';
  a := s;
  u := 'abcabcab';
  for i := -1 to 9 do
    write(Pos('ab', s, i), Pos('ab', a, i), Pos('b', s, i), Pos('b', a, i), Pos(UnicodeString('ca'), u, i),
      Pos(WideChar('c'), u, i), ' ');
  writeln;
  // CHECK:000000 000000 112233 442233 445533 445566 775566 778866 778800 008800 000000 
  writeln(Pos('', s, 1), Pos('abcabcabc', s, 1), Pos('ab', '', 1), Pos('cab', a, 3), Pos('cab', a, 4));
  // CHECK-NEXT:00036
  writeln(Copy(s, 0, 2), '|', Copy(a, -5, 3), '|', Copy(u, 0, 4), '|', Copy('xyz', 0, 2), '|', Copy('q', 0, 1), '|',
    Copy(s, 0, 0), '|', Copy(a, -1, -1), '|', Copy(s, 0, 100), '|', Copy('q', -3, 1), '|', Copy('q', 2, 1), '|');
  // CHECK-NEXT:ab|abc|abca|xy|q|||abcabcab|q||

  FillByte(bytes, 12, $11);
  FillByte(bytes[1], 3, $AB);
  FillByte(bytes, 0, 0);
  FillByte(bytes, -4, 0);
  show_bytes;
  // CHECK-NEXT:11 AB AB AB 11 11 11 11 11 11 11 11 
  FillWord(bytes[5], 2, $C0DE);
  FillWord(bytes, 0, 0);
  FillWord(bytes, -1, 0);
  show_bytes;
  // CHECK-NEXT:11 AB AB AB 11 DE C0 DE C0 11 11 11 
  FillDWord(bytes[8], 1, $01020304);
  FillDWord(bytes, 0, 0);
  FillDWord(bytes, -2, 0);
  show_bytes;
  // CHECK-NEXT:11 AB AB AB 11 DE C0 DE 04 03 02 01 
  FillWord(words, 6, 7);
  words[4] := 9;
  FillDWord(dwords, 4, $FFFFFFFF);
  writeln(words[0], ' ', words[5], ' ', dwords[0], ' ', dwords[3]);
  // CHECK-NEXT:7 7 4294967295 4294967295
  writeln(IndexByte(bytes, 12, $AB), ' ', IndexByte(bytes, 12, $C0), ' ', IndexByte(bytes, 12, $55), ' ',
    IndexByte(bytes, 6, $C0), ' ', IndexByte(bytes, -1, $02), ' ', IndexByte(bytes, 0, $11), ' ',
    IndexWord(words, 6, 9), ' ', IndexWord(words, 4, 9), ' ', IndexWord(words, 6, 8), ' ', IndexWord(words, -1, 9));
  // CHECK-NEXT:1 6 -1 -1 10 -1 4 -1 -1 4
  other := bytes;
  writeln(CompareByte(bytes, other, 12), ' ', CompareByte(bytes, other, 0), ' ', CompareByte(bytes, other, -3));
  // CHECK-NEXT:0 0 0
  other[7] := $E0;
  writeln(CompareByte(bytes, other, 12), ' ', CompareByte(other, bytes, 12), ' ', CompareByte(bytes, other, 7));
  // CHECK-NEXT:-2 2 0
  other[2] := $01;
  writeln(CompareByte(bytes, other, 12), ' ', CompareByte(other, bytes, 12));
  // CHECK-NEXT:170 -170

  b := $81; w := $8001; d := $80000001; q := QWord($8000000000000001);
  n := 4; big := 68;
  writeln(RolByte(b), ' ', RorByte(b), ' ', RolWord(w), ' ', RorWord(w), ' ', RolDWord(d), ' ', RorDWord(d), ' ',
    RolQWord(q), ' ', RorQWord(q));
  // CHECK-NEXT:3 192 3 49152 3 3221225472 3 13835058055282163712
  writeln(RolByte($81), ' ', RorByte($81), ' ', RolWord($8001), ' ', RorWord($8001), ' ', RolDWord($80000001), ' ',
    RorDWord($80000001), ' ', RolQWord(QWord($8000000000000001)), ' ', RorQWord(QWord($8000000000000001)));
  // CHECK-NEXT:3 192 3 49152 3 3221225472 3 13835058055282163712
  writeln(RolByte(b, n), ' ', RorByte(b, n), ' ', RolWord(w, n), ' ', RorWord(w, n), ' ', RolDWord(d, n), ' ',
    RorDWord(d, n), ' ', RolQWord(q, n), ' ', RorQWord(q, n));
  // CHECK-NEXT:24 24 24 6144 24 402653184 24 1729382256910270464
  writeln(RolByte(b, big), ' ', RorByte(b, big), ' ', RolWord(w, big), ' ', RorWord(w, big), ' ', RolDWord(d, big), ' ',
    RorDWord(d, big), ' ', RolQWord(q, big), ' ', RorQWord(q, big));
  // CHECK-NEXT:24 24 24 6144 24 402653184 24 1729382256910270464
  writeln(RolByte($81, 68), ' ', RorWord($8001, 68), ' ', RolDWord($80000001, 36), ' ', RorQWord(QWord($8000000000000001), 68),
    ' ', RolByte(b, 0), ' ', RorQWord(q, 0), ' ', RolDWord(d, 32));
  // CHECK-NEXT:24 6144 24 1729382256910270464 129 9223372036854775809 2147483649

  l := -2; i64 := -2; q := QWord($FEDCBA9876543210); p := Pointer(PtrUInt($BEEF));
  writeln(HexStr(255, 4), ' ', HexStr($1234, 2), ' ', HexStr(l, 10), ' ', HexStr(i64, 18), ' ', HexStr(q, 16), ' ',
    HexStr(q, 3), '|', HexStr(l, 0), '|');
  // CHECK-NEXT:00FF 34 00FFFFFFFE 00FFFFFFFFFFFFFFFE FEDCBA9876543210 210||
  writeln(OctStr(8, 4), ' ', OctStr(l, 12), ' ', OctStr(i64, 23), ' ', OctStr(q, 4));
  // CHECK-NEXT:0010 037777777776 01777777777777777777776 1020
  writeln(BinStr(5, 8), ' ', BinStr(l, 34), ' ', BinStr(i64, 3), ' ', BinStr(q, 5));
  // CHECK-NEXT:00000101 0011111111111111111111111111111110 110 10000
  s := HexStr(p);
  writeln(Length(s) = 2 * SizeOf(Pointer), ' ', Copy(s, Length(s) - 5, 6));
  // CHECK-NEXT:TRUE 00BEEF
end.
