// A function's result used where a variable of its type could stand
// without being stored first: a method called on a record result (small
// records returned in registers, large ones and ones with managed fields in
// memory, chained, through a static class function), and a dynamic array
// result passed to open-array parameters (const, value, constref) and to a
// dynamic-array parameter; Insert of a call's result, an expression and a
// variable of another integer type into a dynamic array.  Open arrays of managed elements passed by
// value are the callee's own copies; no reference is lost or kept (the heap
// holds the same after the loops).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./call_results | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./call_results | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:pair 7 7 2 3 4
// CHECK-NEXT:bump 4
// CHECK-NEXT:big 93 abc
// CHECK-NEXT:tiny Q
// CHECK-NEXT:class 12 ab
// CHECK-NEXT:open 6 6 6 3 1
// CHECK-NEXT:strings a,b,c1, a;b;c1; 3
// CHECK-NEXT:by value a,b,c1,/a b c1
// CHECK-NEXT:static p,q,r,/p
// CHECK-NEXT:constructor u,v,a,
// CHECK-NEXT:records 16 abc de
// CHECK-NEXT:var a! b! c1!
// CHECK-NEXT:insert 14 1 3 2 3 -3 9 -5 de2 abc3 7 44
// CHECK-NEXT:heap 0
// CHECK-EMPTY:
program call_results;
{$mode objkzr}
{$modeswitch advancedrecords}

type
  TPair = record
    a, b: LongInt;
    function sum: LongInt;
    function swapped: TPair;
    procedure bump;
    class function make(x, y: LongInt): TPair; static;
  end;

  TBig = record
    v: array[0..9] of Int64;
    s: AnsiString;
    function total: Int64;
    function name: AnsiString;
  end;

  TTiny = record
    c: Char;
    function up: Char;
  end;

  TCounter = class
    n: LongInt;
    s: AnsiString;
    function pair: TPair;
  end;

  TIntArr = array of LongInt;
  TStrArr = array of AnsiString;
  TRec = record
    name: AnsiString;
    n: LongInt;
  end;
  TRecArr = array of TRec;
  TInt64Arr = array of Int64;
  TByteArr = array of Byte;

function TPair.sum: LongInt;
begin
  Result := a + b;
end;

function TPair.swapped: TPair;
begin
  Result.a := b;
  Result.b := a;
end;

procedure TPair.bump;
begin
  Inc(a);
  WriteLn('bump ', a);
end;

class function TPair.make(x, y: LongInt): TPair;
begin
  Result.a := x;
  Result.b := y;
end;

function TBig.total: Int64;
var
  i: LongInt;
begin
  Result := Length(s);
  for i := 0 to 9 do
    Inc(Result, v[i]);
end;

function TBig.name: AnsiString;
begin
  Result := s;
end;

function TTiny.up: Char;
begin
  Result := UpCase(c);
end;

function TCounter.pair: TPair;
begin
  Result.a := n;
  Result.b := Length(s);
end;

function three_four: TPair;
begin
  Result.a := 3;
  Result.b := 4;
end;

function big(n: LongInt): TBig;
var
  i: LongInt;
begin
  for i := 0 to 9 do
    Result.v[i] := n * i;
  Result.s := 'abc';
end;

function tiny: TTiny;
begin
  Result.c := 'q';
end;

function ints: TIntArr;
begin
  SetLength(Result, 3);
  Result[0] := 1;
  Result[1] := 2;
  Result[2] := 3;
end;

function strs: TStrArr;
begin
  SetLength(Result, 3);
  Result[0] := 'a';
  Result[1] := 'b';
  Result[2] := 'c' + Copy('123', 1, 1);
end;

function three: LongInt;
begin
  Result := 3;
end;

function rec(const s: AnsiString): TRec;
begin
  Result.name := s;
  Result.n := Length(s);
end;

function inserts: AnsiString;
var
  a: TIntArr;
  big: TInt64Arr;
  bytes: TByteArr;
  r: TRecArr;
  i: LongInt;
  w: Word;
  s: ShortInt;
  text: AnsiString;
begin
  a := ints;
  Insert(three, a, 1);
  i := 7;
  Insert(i * 2, a, 0);
  w := 9;
  s := -3;
  i := -5;
  Insert(w, big, 0);
  Insert(i, big, 1);
  Insert(s, big, 0);
  Insert(rec('abc'), r, 0);
  Insert(rec('de'), r, 0);
  i := 300;
  Insert(Byte(i), bytes, 0);
  Insert(7, bytes, 0);
  Result := 'insert';
  for i := 0 to High(a) do begin
    Str(a[i], text);
    Result := Result + ' ' + text;
  end;
  for i := 0 to High(big) do begin
    Str(big[i], text);
    Result := Result + ' ' + text;
  end;
  WriteStr(text, ' ', r[0].name, r[0].n, ' ', r[1].name, r[1].n, ' ', bytes[0], ' ', bytes[1]);
  Result := Result + text;
end;

function sum_const(const a: array of LongInt): LongInt;
var
  i: LongInt;
begin
  Result := 0;
  for i := Low(a) to High(a) do
    Inc(Result, a[i]);
end;

function sum_value(a: array of LongInt): LongInt;
var
  i: LongInt;
begin
  Result := 0;
  for i := 0 to High(a) do begin
    Inc(Result, a[i]);
    a[i] := 0;
  end;
end;

function sum_constref(constref a: array of LongInt): LongInt;
begin
  Result := sum_const(a);
end;

function count_dynamic(const a: TIntArr): LongInt;
begin
  Result := Length(a);
end;

function first_of(a: array of LongInt): LongInt;
begin
  Result := a[0];
end;

function join_const(const a: array of AnsiString): AnsiString;
var
  i: LongInt;
begin
  Result := '';
  for i := 0 to High(a) do
    Result := Result + a[i] + ';';
end;

{ Changes its own copy only. }
function join_value(a: array of AnsiString): AnsiString;
var
  i: LongInt;
begin
  Result := '';
  for i := 0 to High(a) do begin
    Result := Result + a[i] + ',';
    a[i] := 'x';
  end;
end;

function count_records(a: array of TRec): LongInt;
var
  i: LongInt;
begin
  Result := 0;
  for i := 0 to High(a) do begin
    Inc(Result, a[i].n + Length(a[i].name));
    a[i].name := 'zz';
  end;
end;

procedure mark(var a: array of AnsiString);
var
  i: LongInt;
begin
  for i := 0 to High(a) do
    a[i] := a[i] + '!';
end;

var
  d: TStrArr;
  r: TRecArr;

procedure churn(i: LongInt);
var
  text: AnsiString;
begin
  text := join_value(d);
  text := join_const(strs);
  text := join_value(strs) + text;
  count_records(r);
  sum_const(ints());
  sum_value(ints);
  text := big(i).name;
  text := inserts;
end;

var
  c: TCounter;
  s: array[0..2] of AnsiString;
  i: LongInt;
  before: PtrUInt;
begin
  WriteLn('pair ', three_four().sum, ' ', three_four.sum, ' ', TPair.make(1, 2).swapped.a, ' ',
          TPair.make(1, 2).swapped.sum, ' ', three_four.swapped.swapped.b);
  three_four.bump;
  WriteLn('big ', big(2).total, ' ', big(1).name);
  WriteLn('tiny ', tiny.up);
  c := TCounter.Create;
  c.n := 10;
  c.s := 'ab';
  WriteLn('class ', c.pair.sum, ' ', c.s);
  c.Free;

  WriteLn('open ', sum_const(ints()), ' ', sum_value(ints), ' ', sum_constref(ints), ' ', count_dynamic(ints), ' ',
          first_of(ints));
  d := strs;
  WriteLn('strings ', join_value(strs), ' ', join_const(strs), ' ', Length(strs));
  WriteLn('by value ', join_value(d), '/', d[0], ' ', d[1], ' ', d[2]);
  s[0] := 'p';
  s[1] := 'q';
  s[2] := 'r';
  WriteLn('static ', join_value(s), '/', s[0]);
  WriteLn('constructor ', join_value(['u', 'v', d[0]]));
  SetLength(r, 2);
  r[0].name := 'abc';
  r[0].n := 1;
  r[1].name := 'd' + 'e';
  r[1].n := 10;
  WriteLn('records ', count_records(r), ' ', r[0].name, ' ', r[1].name);
  mark(d);
  WriteLn('var ', d[0], ' ', d[1], ' ', d[2]);
  WriteLn(inserts);

  churn(0);
  before := GetHeapStatus.UsedBytes;
  for i := 1 to 50 do
    churn(i);
  WriteLn('heap ', LongInt(GetHeapStatus.UsedBytes - before));
end.
