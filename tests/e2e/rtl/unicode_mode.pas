// With unicode strings as the default strings (the unit uuchar the mode
// loads): String is UnicodeString, Char and PChar are the wide character
// and its pointer, in declarations, indexing, for-in and conversions to
// and from ansi strings.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./unicode_mode | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./unicode_mode | FileCheck --match-full-lines --strict-whitespace %s
{$mode objkzr}
{$modeswitch unicodestrings}
{$codepage utf8}
program unicode_mode;

var
  s: string;
  c: Char;
  p: PChar;
  a: AnsiString;

begin
  s := 'héllo';
  c := s[2];
  s := s + c + '€';
  writeln(s, ' ', Length(s), ' ', Ord(c), ' ', SizeOf(c), ' ', SizeOf(p^), ' ', Pos('l', s));
// CHECK:hélloé€ 7 233 2 2 3
  p := PChar(s);
  a := s;
  writeln(p[6], ' ', Length(p), ' ', Length(a), ' ', UnicodeString(a) = s);
// CHECK-NEXT:€ 7 11 TRUE
  for c in s do
    write(Ord(c), ' ');
  writeln;
// CHECK-NEXT:104 233 108 108 111 233 8364 
end.
