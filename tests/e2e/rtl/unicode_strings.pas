// Unicode strings: text of one, two, three and four UTF-8 bytes a
// character through ansi strings of UTF-8 (the system's code page), of ISO
// 8859-1 and of code page 1252 and back, short strings and character
// arrays; ill-formed UTF-8 read as replacement characters; assignment that
// shares and counts, a change through an index that copies a shared text
// first, concatenation, comparison, Length, SetLength, Copy, Pos, Insert,
// Delete, SetString, Str and Val; records, arrays and class fields that
// hold unicode and wide strings copied and finalised (10,000 rounds leave
// the heap as they found it); an index outside the string under range
// checking.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./unicode_strings | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./unicode_strings | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -dRANGE -FE%t -FU%t -oranged %s
// RUN: not %run ./ranged > %t/range.out 2>&1
// RUN: FileCheck --check-prefix=RANGE %s < %t/range.out
{$codepage utf8}
{$mode objkzr}
program unicode_strings;

type
  TLatin1 = type AnsiString(28591);
  TWin1252 = type AnsiString(1252);

  TPair = record
    u: UnicodeString;
    n: LongInt;
    w: WideString;
  end;

  TPairs = array[0..2] of TPair;

  THolder = class
    name: UnicodeString;
    pairs: TPairs;
  end;

{ value in count hexadecimal digits. }
function Hex(value: LongWord; count: LongInt): AnsiString;
const
  digits = '0123456789ABCDEF';
begin
  Result := '';
  while count > 0 do
  begin
    Result := digits[value and 15 + 1] + Result;
    value := value shr 4;
    count := count - 1
  end
end;

{ The bytes of an ansi string and the units of a unicode string. }
function Bytes(const s: RawByteString): AnsiString;
var
  i: LongInt;
begin
  Result := '';
  for i := 1 to Length(s) do
  begin
    if i > 1 then
      Result := Result + ' ';
    Result := Result + Hex(Ord(s[i]), 2)
  end
end;

function Units(const s: UnicodeString): AnsiString;
var
  i: LongInt;
begin
  Result := '';
  for i := 1 to Length(s) do
  begin
    if i > 1 then
      Result := Result + ' ';
    Result := Result + Hex(Ord(s[i]), 4)
  end
end;

function MakePair(const text: UnicodeString; n: LongInt): TPair;
begin
  Result.u := text + '#' + text;
  Result.n := n;
  Result.w := Copy(Result.u, 1, 3)
end;

procedure Round(k: LongInt; show: Boolean);
var
  p: TPair;
  a: array of TPair;
  h: THolder;
  list: array of UnicodeString;
  i: LongInt;
begin
  p := MakePair('ñ€', k);
  SetLength(a, 3);
  for i := 0 to 2 do
  begin
    a[i] := p;
    a[i].u := a[i].u + WideChar(48 + i)
  end;
  h := THolder.Create;
  h.name := p.w;
  h.pairs[1] := a[2];
  h.pairs[2] := h.pairs[1];
  h.pairs[2].w := 'x';
  SetLength(list, 2);
  list[0] := h.pairs[1].u;
  list[1] := list[0] + list[0];
  if show then
    writeln(h.name, '|', h.pairs[1].u, '|', h.pairs[2].w, '|', list[1], '|', a[0].u, '|', p.n);
  h.Free
end;

var
  u, v, w: UnicodeString;
  wide: WideString;
  a: AnsiString;
  raw: RawByteString;
  latin: TLatin1;
  win: TWin1252;
  s: ShortString;
  c: WideChar;
  chars: array[0..5] of Char;
  wchars: array[0..4] of WideChar;
  buf: array[0..3] of WideChar;
  i, code: LongInt;
  d: Double;
  before, after: THeapStatus;

begin
  u := 'aé€😀';
  a := u;
  writeln(Length(u), ' ', Length(a), ' ', Bytes(a));
// CHECK:5 10 61 C3 A9 E2 82 AC F0 9F 98 80
  writeln(Units(u));
// CHECK-NEXT:0061 00E9 20AC D83D DE00
  v := a;
  s := u;
  w := s;
  writeln(v = u, ' ', w = u, ' ', v, ' ', s);
// CHECK-NEXT:TRUE TRUE aé€😀 aé€😀
  latin := u;
  win := u;
  writeln(Bytes(latin), ' | ', Bytes(win), ' | ', StringCodePage(latin), ' ', StringCodePage(win));
// CHECK-NEXT:61 E9 3F 3F | 61 E9 80 3F | 28591 1252
  v := latin;
  w := win;
  writeln(v, ' ', w);
// CHECK-NEXT:aé?? aé€?
  { An ansi string of one code page assigned to one of another. }
  a := win;
  writeln(Bytes(a), ' ', StringCodePage(a));
// CHECK-NEXT:61 C3 A9 E2 82 AC 3F 65001
  { Ill-formed UTF-8: a stray continuation byte, an overlong form, a
    sequence cut short, a byte that is never in UTF-8. }
  SetString(raw, PChar(#$80'x'#$E0#$80#$80'y'#$E2#$82), 8);
  v := UTF8Decode(raw);
  writeln(Units(v));
// CHECK-NEXT:FFFD 0078 FFFD FFFD FFFD 0079 FFFD
  SetString(raw, PChar('a'#$FF'b'), 3);
  writeln(Units(UTF8Decode(raw)));
// CHECK-NEXT:0061 FFFD 0062
  a := UTF8Encode(UnicodeString(#$D800'z'));
  writeln(Bytes(a));
// CHECK-NEXT:EF BF BD 7A

  { Characters and arrays of them. }
  c := u[3];
  a := c;
  s := c;
  writeln(Ord(c), ' ', Bytes(a), ' ', s, ' ', Char(WideChar('q')), ' ', Ord(WideChar(Char('Z'))));
// CHECK-NEXT:8364 E2 82 AC € q 90
  chars := u;
  writeln(Bytes(chars), ' ', Units(UnicodeString(chars)));
// CHECK-NEXT:61 C3 A9 E2 82 AC 0061 00E9 20AC
  wchars := u;
  w := wchars;
  a := wchars;
  writeln(Units(w), ' ', a);
// CHECK-NEXT:0061 00E9 20AC D83D DE00 aé€😀
  buf := 'ab';
  w := buf;
  writeln(Length(w), ' ', Units(w));
// CHECK-NEXT:2 0061 0062

  { Sharing, a change through an index, concatenation, comparison. }
  v := u;
  w := v;
  w[1] := 'A';
  writeln(v, ' ', w, ' ', v < w, ' ', w < v, ' ', v = u);
// CHECK-NEXT:aé€😀 Aé€😀 FALSE TRUE TRUE
  v := '';
  for i := 1 to 1000 do
    v := v + 'é';
  writeln(Length(v), ' ', v[1000] = 'é', ' ', Copy(v, 999, 5) = 'éé');
// CHECK-NEXT:1000 TRUE TRUE
  v := 'x' + u + 'y' + u + 'z';
  writeln(v, ' ', Length(v));
// CHECK-NEXT:xaé€😀yaé€😀z 13
  writeln('ab' < UnicodeString('ac'), ' ', UnicodeString('b') > 'ab', ' ', UnicodeString('') < 'a', ' ',
    UnicodeString('é') = 'é', ' ', UnicodeString('é') <> 'e');
// CHECK-NEXT:TRUE TRUE TRUE TRUE TRUE

  { SetLength, Copy, Pos, Insert, Delete, SetString. }
  w := u;
  SetLength(w, 7);
  writeln(Units(w));
// CHECK-NEXT:0061 00E9 20AC D83D DE00 0000 0000
  SetLength(w, 2);
  writeln(w, ' ', Copy(u, 2, 2), ' ', Copy(u, 0, 2), ' ', Copy(u, 4, 100) = '😀', ' ', Length(Copy(u, 9, 1)));
// CHECK-NEXT:aé é€ a TRUE 0
  writeln(Pos('€', u), ' ', Pos(UnicodeString('😀'), u), ' ', Pos('z', u), ' ', Pos(UnicodeString(''), u));
// CHECK-NEXT:3 4 0 0
  w := u;
  Insert('«»', w, 2);
  writeln(w);
// CHECK-NEXT:a«»é€😀
  Delete(w, 1, 3);
  writeln(w);
// CHECK-NEXT:é€😀
  Delete(w, 10, 1);
  Insert('', w, 1);
  writeln(w);
// CHECK-NEXT:é€😀
  SetString(w, PWideChar(u) + 1, 2);
  writeln(w, ' ', Length(PWideChar(u)));
// CHECK-NEXT:é€ 5
  wide := u;
  wide := wide + '!';
  writeln(wide, ' ', Length(wide));
// CHECK-NEXT:aé€😀! 6

  { Str, Val and text output. }
  Str(-42:6, w);
  writeln('[', w, ']');
// CHECK-NEXT:[   -42]
  Val(UnicodeString('123'), i, code);
  writeln(i, ' ', code);
// CHECK-NEXT:123 0
  Val(UnicodeString('12é'), i, code);
  writeln(code);
// CHECK-NEXT:3
  Val(UnicodeString('2.5'), d, code);
  writeln(d:0:2, ' ', code);
// CHECK-NEXT:2.50 0
  writeln('[', u:7, '][', c:3, ']');
// CHECK-NEXT:[   aé€😀][  €]
  WriteStr(w, 'é', 12, ' ', u, ' ', c);
  writeln(w, ' ', Length(w));
// CHECK-NEXT:é12 aé€😀 € 11
  ReadStr(u, c, c);
  writeln(Ord(c));
// CHECK-NEXT:233
  writeln(UpCase(UnicodeString('abé')), LowerCase(UnicodeString('ÀBC')));
// CHECK-NEXT:ABéÀbc

  { Managed values that hold unicode strings. }
  Round(7, true);
// CHECK-NEXT:ñ€#|ñ€#ñ€2|x|ñ€#ñ€2ñ€#ñ€2|ñ€#ñ€0|7
  before := GetHeapStatus;
  for i := 1 to 10000 do
    Round(i, false);
  after := GetHeapStatus;
  writeln(after.UsedBlocks - before.UsedBlocks, ' ', after.UsedBytes - before.UsedBytes);
// CHECK-NEXT:0 0

{$ifdef RANGE}
{$R+}
  i := 6;
  c := u[i];
// RANGE:Runtime error 201 at ${{[0-9A-F]+}}
{$endif}
end.
