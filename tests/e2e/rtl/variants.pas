// Variants holding integers, reals, Currency, strings and Booleans through
// arithmetic, the logical operators and comparisons, the kinds of their
// results (Integer while it fits, Int64 beyond, a real beyond 64 bits),
// Null and Empty, the conversions to typed variables, OleVariants (strings
// as OleStr), Write and WriteStr, ReadStr into a variant, open arrays of
// variants and variants in an array of const, variant arrays of one and
// two dimensions and dynamic arrays to and from them; records, arrays and
// class fields that hold variants copied (a copy keeps its own array) and
// finalised, 2,000 rounds leaving the heap as they found it.  Then the errors: a string
// that spells no number ('abc' + 1) and Null as an integer (220 with the
// kinds, at the caller), div by 0 (200), an index outside a variant array
// (201), a call by name on a variant (221).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./variants | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./variants | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -dSTRING_PLUS_NUMBER -FE%t -FU%t -oplus %s
// RUN: not %run ./plus > plus.err 2>&1
// RUN: FileCheck --check-prefix=PLUS %s < plus.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm plus 'P$VARIANTS_$$_FAIL$VARIANT' < plus.err
// PLUS:Invalid variant type conversion from String to Double
// PLUS-NEXT:Runtime error 220 at ${{[0-9A-F]+}}
// RUN: %rtl_qxc -dNULL_AS_INTEGER -FE%t -FU%t -onull %s
// RUN: not %run ./null > null.err 2>&1
// RUN: FileCheck --check-prefix=NULL %s < null.err
// NULL:Invalid variant type conversion from Null to Integer
// NULL-NEXT:Runtime error 220 at ${{[0-9A-F]+}}
// RUN: %rtl_qxc -dDIV_BY_ZERO -FE%t -FU%t -odiv %s
// RUN: not %run ./div > div.err 2>&1
// RUN: FileCheck --check-prefix=DIV %s < div.err
// DIV:Runtime error 200 at ${{[0-9A-F]+}}
// RUN: %rtl_qxc -dOUTSIDE -FE%t -FU%t -ooutside %s
// RUN: not %run ./outside > outside.err 2>&1
// RUN: FileCheck --check-prefix=OUTSIDE %s < outside.err
// OUTSIDE:Runtime error 201 at ${{[0-9A-F]+}}
// RUN: %rtl_qxc -dBY_NAME -FE%t -FU%t -oname %s
// RUN: not %run ./name > name.err 2>&1
// RUN: FileCheck --check-prefix=NAME %s < name.err
// NAME:Invalid variant operation on Integer
// NAME-NEXT:Runtime error 221 at ${{[0-9A-F]+}}
{$codepage utf8}
{$mode objkzr}
program variants;

type
  TEntry = record
    key: AnsiString;
    value: Variant;
  end;

  TBox = class
    items: array[0..1] of Variant;
    entry: TEntry;
  end;

  TLongInts = array of LongInt;
  TTexts = array of UnicodeString;

function Kind(const v: Variant): AnsiString;
begin
  case VarType(v) of
    varEmpty: Result := 'Empty';
    varNull: Result := 'Null';
    varInteger: Result := 'Integer';
    varInt64: Result := 'Int64';
    varDouble: Result := 'Double';
    varCurrency: Result := 'Currency';
    varBoolean: Result := 'Boolean';
    varString: Result := 'String';
    varUString: Result := 'UnicodeString';
    varArray or varVariant: Result := 'Array';
  else
    Result := 'other'
  end
end;

function Sum(const items: array of Variant): Variant;
var
  k: LongInt;
begin
  Result := 0;
  for k := 0 to High(items) do
    Result := Result + items[k]
end;

function Tags(const args: array of const): AnsiString;
var
  k: LongInt;
begin
  Result := '';
  for k := 0 to High(args) do
    if args[k].VType = vtVariant then
      Result := Result + AnsiString(PVariant(args[k].VVariant)^) + ' '
    else
      Result := Result + '? '
end;

procedure Fail(const v: Variant);
var
  w: Variant;
begin
  w := v + 1;
  writeln(w)
end;

procedure Round(k: LongInt; show: Boolean);
var
  e, f: TEntry;
  box: TBox;
  list: array of Variant;
  arr: Variant;
  i: LongInt;
begin
  e.key := 'k';
  e.value := UnicodeString('é') + 'x';
  f := e;
  f.value := f.value + '!';
  box := TBox.Create;
  box.items[0] := k;
  box.items[1] := box.items[0] * 10 + 0.5;
  box.entry := f;
  SetLength(list, 2);
  list[0] := box.entry.value;
  list[1] := list[0];
  arr := VarArrayCreate([0, 1], varVariant);
  arr[0] := list[1];
  arr[1] := arr;
  list[1] := arr;
  arr[0] := 'changed';
  if show then
    writeln(e.value, '|', f.value, '|', box.items[1], '|', list[0], '|', arr[0], '|', list[1][0], '|',
      list[1][1][0]);
  box.Free
end;

var
  a, b, c: Variant;
  ole: OleVariant;
  i: LongInt;
  by: Byte;
  q: QWord;
  d: Double;
  x: Extended;
  cu: Currency;
  s: AnsiString;
  u: UnicodeString;
  ch: Char;
  wc: WideChar;
  flag: Boolean;
  ints: TLongInts;
  texts: TTexts;
  before, after: THeapStatus;

begin
  { Integers. }
  a := 7;
  b := 5;
  writeln(a + b, ' ', a - b, ' ', a * b, ' ', a / b, ' ', a div b, ' ', a mod b, ' ', -a, ' ', a shl 2, ' ', a shr 1,
    ' ', Kind(a + b));
// CHECK:12 2 35 1.4 1 2 -7 28 3 Integer
  a := 2147483647;
  writeln(a + 1, ' ', Kind(a + 1), ' ', Kind(a - 1));
// CHECK-NEXT:2147483648 Int64 Integer
  a := Int64(9223372036854775807);
  writeln(a + 1, ' ', Kind(a + 1), ' ', Kind(a - 1));
// CHECK-NEXT:9.22337203685478E+18 Double Int64
  { Reals and Currency. }
  a := 2.5;
  b := 4;
  writeln(a + b, ' ', a * b, ' ', b / a, ' ', Kind(a * b), ' ', a < b, ' ', a > 2, ' ', a = 2.5);
// CHECK-NEXT:6.5 10 1.6 Double TRUE TRUE TRUE
  a := Currency(1.25);
  writeln(a + 1, ' ', a * 3, ' ', a - 0.5, ' ', Kind(a + 1), ' ', Kind(a - 0.5));
// CHECK-NEXT:2.25 3.75 0.75 Currency Double
  { Strings: joined by +, numbers in arithmetic, ordered by their text. }
  a := 'abc';
  b := UnicodeString('ëf');
  writeln(a + b, ' ', Kind(a + b), ' ', Kind(a + 'z'), ' ', a < b, ' ', a = 'abc', ' ', b > 'ë');
// CHECK-NEXT:abcëf UnicodeString String TRUE TRUE TRUE
  a := '12';
  b := ' 2.5';
  writeln(a + 1, ' ', a * b, ' ', a - '2', ' ', a > 9, ' ', a > '9', ' ', Kind(a + 1), ' ', Kind(a * b));
// CHECK-NEXT:13 30 10 TRUE FALSE Integer Double
  { Booleans: -1 in arithmetic, Booleans from the logical operators. }
  a := True;
  b := False;
  writeln(a, ' ', a and b, ' ', a or b, ' ', a xor a, ' ', not b, ' ', a + 1, ' ', Kind(a or b), ' ', a = -1);
// CHECK-NEXT:True False True False True 0 Boolean TRUE
  a := 12;
  writeln(a and 10, ' ', a or 3, ' ', a xor 5, ' ', not a, ' ', 'TRUE' and b);
// CHECK-NEXT:8 15 9 -13 False
  { Null and Empty. }
  a := Null;
  b := Unassigned;
  writeln(Kind(a + 1), ' ', Kind(a and True), ' ', a = Null, ' ', a = 0, ' ', a <> 0, ' ', a < 1, ' ', a >= 1);
// CHECK-NEXT:Null Null TRUE FALSE TRUE FALSE FALSE
  writeln(Kind(b), ' ', b + 3, ' ', b + 'x', ' ', b = 0, ' ', b = '', ' ', VarIsEmpty(b), ' ', VarIsNull(a));
// CHECK-NEXT:Empty 3 x TRUE TRUE TRUE TRUE
  { Conversions to typed variables. }
  a := 300;
  by := a;
  a := 2.5;
  i := a;
  b := 3.5;
  d := Variant('1e3');
  writeln(by, ' ', i, ' ', LongInt(b), ' ', d:0:1);
// CHECK-NEXT:44 2 4 1000.0
  { An Extended travels as a Double both ways. }
  d := 0.1;
  a := d;
  x := a;
  writeln(x = d, ' ', Kind(x));
// CHECK-NEXT:TRUE Double
  a := QWord(18446744073709551615);
  q := a;
  cu := Variant('12.34');
  flag := Variant('false');
  ch := 'x' + Variant('');
  wc := Variant(UnicodeString('ß'));
  writeln(q, ' ', cu:0:2, ' ', flag, ' ', ch, ' ', Ord(wc));
// CHECK-NEXT:18446744073709551615 12.34 FALSE x 223
  a := 3.75;
  s := a;
  u := a * 2;
  a := True;
  writeln(s, ' ', u, ' ', AnsiString(a), ' ', Length(VarToStr(Null)));
// CHECK-NEXT:3.75 7.5 True 0
  { OleVariants: strings as OleStr, Variants to and from them. }
  ole := 'ö';
  b := ole;
  a := AnsiString('x');
  ole := a;
  writeln(VarType(b) = varOleStr, ' ', VarType(ole) = varOleStr, ' ', ole + b, ' ', Kind(ole + b));
// CHECK-NEXT:TRUE TRUE xö UnicodeString
  ole := 7;
  ole := ole * 3;
  i := ole;
  writeln(i, ' ', ole = 21, ' ', Kind(ole));
// CHECK-NEXT:21 TRUE Integer
  { Write, WriteStr, ReadStr. }
  a := 'ü';
  b := 42;
  writeln('[', a:3, '][', b:5, '][', Variant(1e-7), ']');
// CHECK-NEXT:[  ü][   42][1E-07]
  WriteStr(u, b, a, Variant(0.5));
  ReadStr('a line of text', c);
  writeln(u, ' ', c, ' ', Kind(c));
// CHECK-NEXT:42ü0.5 a line of text UnicodeString
  { Open arrays of variants and variants in an array of const. }
  a := 4;
  writeln(Sum([1, 2.5, a, '3']), ' ', Sum([]), ' ', Tags([a, Variant('x')]));
// CHECK-NEXT:10.5 0 4 x 
  { Variant arrays and dynamic arrays. }
  a := VarArrayCreate([1, 2, 0, 2], varVariant);
  for i := 0 to 2 do
  begin
    a[1, i] := i;
    a[2, i] := a[1, i] * 10
  end;
  writeln(a[2, 2], ' ', a[1, 1] + a[2, 1], ' ', VarArrayDimCount(a), ' ', VarArrayLowBound(a, 1),
    VarArrayHighBound(a, 1), VarArrayLowBound(a, 2), VarArrayHighBound(a, 2), ' ', Kind(a));
// CHECK-NEXT:20 11 2 1202 Array
  SetLength(ints, 3);
  ints[0] := 4;
  ints[1] := 5;
  ints[2] := 6;
  b := ints;
  b[1] := '50';
  ints := b;
  texts := b;
  writeln(ints[0], ' ', ints[1], ' ', ints[2], ' ', texts[1] + texts[2], ' ', VarArrayHighBound(b, 1));
// CHECK-NEXT:4 50 6 506 2
  { Managed values that hold variants. }
  Round(3, true);
// CHECK-NEXT:éx|éx!|30.5|éx!|changed|éx!|éx!
  a := Unassigned;
  b := Unassigned;
  before := GetHeapStatus;
  for i := 1 to 2000 do
    Round(i, false);
  after := GetHeapStatus;
  writeln(after.UsedBlocks - before.UsedBlocks, ' ', after.UsedBytes - before.UsedBytes);
// CHECK-NEXT:0 0

{$ifdef STRING_PLUS_NUMBER}
  Fail('abc');
{$endif}
{$ifdef NULL_AS_INTEGER}
  a := Null;
  i := a;
{$endif}
{$ifdef DIV_BY_ZERO}
  a := 5;
  b := 0;
  writeln(a div b);
{$endif}
{$ifdef OUTSIDE}
  a := VarArrayCreate([0, 1], varVariant);
  writeln(a[2]);
{$endif}
{$ifdef BY_NAME}
  a := LongInt(1000);
  a.Open('file');
{$endif}
end.
