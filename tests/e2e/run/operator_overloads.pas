// Operators declared for records, in a record's own declaration (where a
// type block reads '<' and '>' as generic brackets elsewhere): every
// comparison, arithmetic, := and explicit conversions, in a plain record,
// in a generic record and as global operators; in mode delphi by their
// names, in a unit.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./operator_overloads | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./operator_overloads | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:version 1.2.3 1.10.0 ynynny nynyny nnyyyn TRUE
// CHECK-NEXT:sum 2.2.3 7.0.0
// CHECK-NEXT:sorted 1.2.3 1.2.10 1.10.0 2.0.1
// CHECK-NEXT:generic nynynn ynnyyn 3
// CHECK-NEXT:global ynynny 4.5
// CHECK-NEXT:delphi ynynny nnyyyn 3.75 15
// CHECK-EMPTY:
program operator_overloads;
{$mode objkzr}
{$H+}
{$modeswitch advancedrecords}

uses operator_money_delphi;

type
  TVersion = record
    major, minor, patch: LongInt;
    class operator <(const a, b: TVersion): Boolean;
    class operator >(const a, b: TVersion): Boolean;
    class operator <=(const a, b: TVersion): Boolean;
    class operator >=(const a, b: TVersion): Boolean;
    class operator =(const a, b: TVersion): Boolean;
    class operator <>(const a, b: TVersion): Boolean;
    class operator +(const a, b: TVersion): TVersion;
    class operator :=(number: LongInt): TVersion;
    class operator explicit(const v: TVersion): AnsiString;
  end;

  generic TBox<T> = record
    value: T;
    class operator <(const a, b: TBox): Boolean;
    class operator >(const a, b: TBox): Boolean;
    class operator =(const a, b: TBox): Boolean;
  end;

  TTemperature = record
    kelvin: Double;
  end;

function compare(const a, b: TVersion): LongInt;
begin
  if a.major <> b.major then Exit(a.major - b.major);
  if a.minor <> b.minor then Exit(a.minor - b.minor);
  Result := a.patch - b.patch;
end;

class operator TVersion.<(const a, b: TVersion): Boolean;
begin
  Result := compare(a, b) < 0;
end;

class operator TVersion.>(const a, b: TVersion): Boolean;
begin
  Result := compare(a, b) > 0;
end;

class operator TVersion.<=(const a, b: TVersion): Boolean;
begin
  Result := compare(a, b) <= 0;
end;

class operator TVersion.>=(const a, b: TVersion): Boolean;
begin
  Result := compare(a, b) >= 0;
end;

class operator TVersion.=(const a, b: TVersion): Boolean;
begin
  Result := compare(a, b) = 0;
end;

class operator TVersion.<>(const a, b: TVersion): Boolean;
begin
  Result := compare(a, b) <> 0;
end;

class operator TVersion.+(const a, b: TVersion): TVersion;
begin
  Result.major := a.major + b.major;
  Result.minor := a.minor + b.minor;
  Result.patch := a.patch + b.patch;
end;

class operator TVersion.:=(number: LongInt): TVersion;
begin
  Result.major := number;
  Result.minor := 0;
  Result.patch := 0;
end;

class operator TVersion.explicit(const v: TVersion): AnsiString;
var
  a, b, c: ShortString;
begin
  Str(v.major, a);
  Str(v.minor, b);
  Str(v.patch, c);
  Result := a + '.' + b + '.' + c;
end;

class operator TBox.<(const a, b: TBox): Boolean;
begin
  Result := a.value < b.value;
end;

class operator TBox.>(const a, b: TBox): Boolean;
begin
  Result := a.value > b.value;
end;

class operator TBox.=(const a, b: TBox): Boolean;
begin
  Result := a.value = b.value;
end;

operator <(const a, b: TTemperature): Boolean;
begin
  Result := a.kelvin < b.kelvin;
end;

operator >(const a, b: TTemperature): Boolean;
begin
  Result := a.kelvin > b.kelvin;
end;

operator <=(const a, b: TTemperature): Boolean;
begin
  Result := a.kelvin <= b.kelvin;
end;

operator >=(const a, b: TTemperature): Boolean;
begin
  Result := a.kelvin >= b.kelvin;
end;

operator =(const a, b: TTemperature): Boolean;
begin
  Result := a.kelvin = b.kelvin;
end;

operator <>(const a, b: TTemperature): Boolean;
begin
  Result := a.kelvin <> b.kelvin;
end;

function version(a, b, c: LongInt): TVersion;
begin
  Result.major := a;
  Result.minor := b;
  Result.patch := c;
end;

function marks(b1, b2, b3, b4, b5, b6: Boolean): AnsiString;
const
  letter: array[Boolean] of Char = ('n', 'y');
begin
  Result := letter[b1] + letter[b2] + letter[b3] + letter[b4] + letter[b5] + letter[b6];
end;

function all(const a, b: TVersion): AnsiString;
begin
  Result := marks(a < b, a > b, a <= b, a >= b, a = b, a <> b);
end;

type
  TIntBox = specialize TBox<LongInt>;
  TTextBox = specialize TBox<AnsiString>;

var
  a, b, s: TVersion;
  list: array[0..3] of TVersion;
  i, j: LongInt;
  ib, jb: TIntBox;
  tb, ub: TTextBox;
  t1, t2: TTemperature;
  c1, c2: TCents;
  line: AnsiString;
begin
  a := version(1, 2, 3);
  b := version(1, 10, 0);
  WriteLn('version ', AnsiString(a), ' ', AnsiString(b), ' ', all(a, b), ' ', all(b, a), ' ', all(a, a), ' ',
          all(a, a) = all(b, b));
  s := a + 1;
  WriteLn('sum ', AnsiString(s), ' ', AnsiString(TVersion(7)));
  list[0] := version(2, 0, 1);
  list[1] := b;
  list[2] := version(1, 2, 10);
  list[3] := a;
  for i := 1 to High(list) do begin
    s := list[i];
    j := i - 1;
    while (j >= 0) and (list[j] > s) do begin
      list[j + 1] := list[j];
      Dec(j);
    end;
    list[j + 1] := s;
  end;
  line := 'sorted';
  for i := 0 to High(list) do
    line := line + ' ' + AnsiString(list[i]);
  WriteLn(line);
  ib.value := 5;
  jb.value := 3;
  tb.value := 'pear';
  ub.value := 'plum';
  WriteLn('generic ', marks(ib < jb, ib > jb, ib = jb, not (ib = jb), ib < ib, ib > ib), ' ',
          marks(tb < ub, tb > ub, tb = ub, not (tb = ub), tb = tb, ub < tb), ' ', Ord(ib > jb) + Ord(ub > tb) + 1);
  t1.kelvin := 273.15;
  t2.kelvin := 300;
  WriteLn('global ', marks(t1 < t2, t1 > t2, t1 <= t2, t1 >= t2, t1 = t2, t1 <> t2), ' ',
          (t2.kelvin - t1.kelvin) / 6:0:1);
  c1 := 250;
  c2 := 375;
  WriteLn('delphi ', CompareCents(c1, c2), ' ', CompareCents(c2, c2), ' ', Double(c2):0:2, ' ',
          (c1 + c2 + c1).value div 58);
end.
