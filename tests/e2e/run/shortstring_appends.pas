// Characters appended to short strings: a constant and a character in a
// variable, to a string variable, to a shorter declared string, to an
// element of an array in a record reached through a pointer and a variable
// index, and repeatedly past 255 characters, where the string stays full.
// From -O1 on i386 each append is in line: the string is copied into a
// 256-byte temporary (unless it already is one, as in a chain of appends),
// the length is checked against 255 only when it may be full, the
// character is stored after the last one and the length byte incremented.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t/text && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./shortstring_appends | FileCheck %s
// RUN: %qxc -O1 -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./shortstring_appends | FileCheck %s
// RUN: %{unoptimised} %qxc -O1 -Fu%{inputs:units} -Fi%{inputs} -FU%t/text -FE%t/text -Aas -s -al %s
// RUN: %{unoptimised} FileCheck --check-prefix=ASM %s < text/shortstring_appends.s
//
// CHECK: 4
// CHECK-NEXT: abcd
// CHECK-NEXT: 4
// CHECK-NEXT: xyzd
// CHECK-NEXT: 255
// CHECK-NEXT: bcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv{{$}}
// CHECK-NEXT: 3
// CHECK-NEXT: qde
// CHECK-NEXT: 3
// CHECK-NEXT: wde
// CHECK-NEXT: 2
// CHECK-NEXT: yz
// CHECK-NEXT: 255
// CHECK-NEXT: kkk
//
// A constant character: the copy into the temporary, the check, an
// immediate byte store after the length, the length incremented.
// ASM-LABEL: s := s + 'c';
// ASM: call kzr_shortstr_to_shortstr
// ASM-NEXT: movzbl [[TEMP:-[0-9]+]](%ebp),[[N:%e[a-z]+]]
// ASM-NEXT: cmpl $255,[[N]]
// ASM-NEXT: je [[FULL:.Lj[0-9]+]]
// ASM-NEXT: movb $99,{{-[0-9]+}}(%ebp,[[N]],1)
// ASM-NEXT: addb $1,
// ASM-NEXT: movb {{%[a-d]l}},[[TEMP]](%ebp)
// ASM-NEXT: [[FULL]]:
// A character in memory is loaded into a byte register first.
// ASM-LABEL: s := s + c;
// ASM: movb U_$P$SHORTSTRING_APPENDS_$$_C,[[C:%[a-d]l]]
// ASM: movb [[C]],{{-[0-9]+}}(%ebp,{{%e[a-z]+}},1)
// The second append of a chain works in the first one's temporary.
// ASM-LABEL: s10 := s10 + c + 'e';
// ASM: call kzr_shortstr_to_shortstr
// ASM-NOT: call
// ASM: movb $101,
// ASM: call kzr_shortstr_to_shortstr
// A string of one character cannot be full: no check.
// ASM-LABEL: one := 'y' + c;
// ASM-NOT: cmpl $255
// ASM: movb {{%[a-d]l}},
// ASM-LABEL: show(one);
program shortstring_appends;
{$mode objkzr}
{$I helper.inc}

type
  TRec = record
    pad: LongInt;
    names: array[0..3] of ShortString;
  end;

var
  s: ShortString; s10: String[10]; one: ShortString; c: Char; i, k: LongInt; r: TRec; p: ^TRec;

procedure show(const t: ShortString);
var
  j: LongInt;
begin
  print_int(Length(t));
  for j := 1 to Length(t) do print_char(t[j]);
  print_char(#10);
end;

begin
  s := 'ab';
  s := s + 'c';
  c := 'd';
  s := s + c;
  show(s);
  s10 := 'xyz';
  s10 := s10 + c;
  show(s10);
  s := '';
  for i := 1 to 300 do s := s + Char(Ord('a') + i mod 26);
  show(s);
  p := @r;
  k := 2;
  p^.names[k] := 'q';
  p^.names[k] := p^.names[k] + c;
  p^.names[k] := p^.names[k] + 'e';
  show(p^.names[k]);
  s10 := 'w';
  s10 := s10 + c + 'e';
  show(s10);
  c := 'z';
  one := 'y' + c;
  show(one);
  // A full string stays as it is.
  s := s + c;
  if (Length(s) = 255) and (s[255] = 'v') then begin
    s[1] := 'k'; s[2] := 'k'; s[3] := 'k';
  end;
  print_int(Length(s));
  print_char(s[1]); print_char(s[2]); print_char(s[3]);
  print_char(#10);
end.
