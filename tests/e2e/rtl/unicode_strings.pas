// Unicode strings: literals and typed constants; text of one, two, three
// and four UTF-8 bytes a character through ansi strings of UTF-8 (the
// system's code page), of ISO 8859-1 and of code page 1252 and back, short
// strings and character arrays; every built-in map of a code page there
// and back, and an ansi string of a code page passed as a raw byte string
// keeping it; ill-formed UTF-8 read as replacement characters; assignment
// that shares and counts, a change through an index that copies a shared
// text first, concatenation, comparison, Length, SetLength, Copy, Pos,
// Insert, Delete, SetString, Str and Val; records, arrays and class fields
// that hold unicode and wide strings copied and finalised (10,000 rounds
// leave the heap as they found it); an index outside the string under
// range checking.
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
  TAscii = type AnsiString(20127);
  T1250 = type AnsiString(1250);
  T1251 = type AnsiString(1251);
  T437 = type AnsiString(437);
  T850 = type AnsiString(850);
  T866 = type AnsiString(866);
  TKoi8r = type AnsiString(20866);
  T88592 = type AnsiString(28592);
  T88595 = type AnsiString(28595);
  T88599 = type AnsiString(28599);
  T885915 = type AnsiString(28605);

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

{ The count values of size bytes (1 or 2) at p in hexadecimal, two or
  four digits each. }
function HexRow(p: PByte; count, size: LongInt): AnsiString;
const
  digits = '0123456789ABCDEF';
var
  i, k: LongInt;
  value: LongWord;
begin
  Result := '';
  for i := 0 to count - 1 do
  begin
    if size = 1 then
      value := p[i]
    else
      value := PWord(p)[i];
    if i > 0 then
      Result := Result + ' ';
    for k := 2 * size - 1 downto 0 do
      Result := Result + digits[(value shr (4 * k)) and 15 + 1]
  end
end;

{ The bytes of an ansi string and the units of a unicode string. }
function Bytes(const s: RawByteString): AnsiString;
begin
  Result := HexRow(PByte(Pointer(s)), Length(s), 1)
end;

function Units(const s: UnicodeString): AnsiString;
begin
  Result := HexRow(PByte(Pointer(s)), Length(s), 2)
end;

{ An ansi string's code page, bytes and text. }
procedure Show(const s: RawByteString);
begin
  writeln(StringCodePage(s), ': ', Bytes(s), ' ', UnicodeString(s))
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

const
  greeting: UnicodeString = 'grüß ';
  smile: WideChar = #$263A;
  names: array[0..1] of WideString = ('ä', #$D83D#$DE00);

var
  u, v, w: UnicodeString;
  wide: WideString;
  a: AnsiString;
  raw: RawByteString;
  latin: TLatin1;
  ascii: TAscii;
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
  { Every built-in map of a code page, there and back. }
  u := 'Жж€';
  Show(T1251(u));
  Show(TKoi8r(u));
  Show(T866(u));
  Show(T88595(u));
// CHECK-NEXT:1251: C6 E6 88 Жж€
// CHECK-NEXT:20866: F6 D6 3F Жж?
// CHECK-NEXT:866: 86 A6 3F Жж?
// CHECK-NEXT:28595: B6 D6 3F Жж?
  Show(T1251(u) + T1251(UnicodeString('ё')));
// CHECK-NEXT:1251: C6 E6 88 B8 Жж€ё
  u := 'Łł€';
  Show(T1250(u));
  Show(T88592(u));
  Show(T88599(UnicodeString('Ğİş')));
  Show(T885915(UnicodeString('Š€¤')));
  Show(T437(UnicodeString('é╬ß')));
  Show(T850(UnicodeString('é╬ß')));
// CHECK-NEXT:1250: A3 B3 80 Łł€
// CHECK-NEXT:28592: A3 B3 3F Łł?
// CHECK-NEXT:28599: D0 DD FE Ğİş
// CHECK-NEXT:28605: A6 A4 3F Š€?
// CHECK-NEXT:437: 82 CE E1 é╬ß
// CHECK-NEXT:850: 82 CE E1 é╬ß
  { US-ASCII: a unit beyond it is '?', a byte beyond it 0. }
  Show(TAscii(UnicodeString('aé')));
  chars[0] := 'a';
  chars[1] := Char($E9);
  SetString(latin, @chars[1], 1);
  SetString(ascii, @chars[0], 2);
  writeln(Bytes(latin), ' ', Units(UnicodeString(latin)), ' ', Units(UnicodeString(ascii)));
// CHECK-NEXT:20127: 61 3F a?
// CHECK-NEXT:E9 00E9 0061 0000
  { The string routines on an ansi string of a code page keep its code
    page and convert what they bring to it. }
  a := 'ä€';
  Insert(a, latin, 2);
  Delete(latin, 1, 1);
  Show(latin);
// CHECK-NEXT:28591: E4 3F ä?
  WriteStr(latin, 'é', 5);
  Show(latin);
// CHECK-NEXT:28591: E9 35 é5
  ReadStr('ñ line', latin);
  Show(latin);
// CHECK-NEXT:28591: F1 20 6C 69 6E 65 ñ line
  Str(-3:3, latin);
  Show(latin);
// CHECK-NEXT:28591: 20 2D 33  -3
  u := 'aé€😀';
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

  { Literals and typed constants. }
  w := greeting + smile + names[1] + 'x'#$20AC;
  writeln(w, ' ', Length(w), ' ', Units(names[1]), ' ', Ord(smile), ' ', Length(names[0]));
// CHECK-NEXT:grüß ☺😀x€ 10 D83D DE00 9786 1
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
// CHECK-NEXT:aé é€ aé TRUE 0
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
