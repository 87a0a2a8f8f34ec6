{ Routines of every kind of code the i386 code generator makes: integer
  arithmetic and division, 64-bit values, shifts and sets, a case statement,
  loops over arrays and records, short strings, x87 arithmetic in both
  operand orders on singles, doubles and extendeds, nested routines and
  var parameters. }
unit writer_routines;

interface

type
  TPoint = record
    x, y: LongInt;
    tag: Byte;
  end;
  TDays = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TDaySet = set of TDays;

function Mix(a, b: LongInt): LongInt;
function Wide(a: Int64; b: LongInt): Int64;
function Classify(n: LongInt): LongInt;
function SumPoints(const p: array of TPoint): LongInt;
function Weekend(d: TDays): Boolean;
function CountChars(const s: ShortString; c: Char): LongInt;
function Ratio(a, b: Double): Double;
function Poly(x: Double): Double;
procedure Swap(var a, b: LongInt);
function Nested(n: LongInt): LongInt;
function Rotate(v: LongWord; n: Byte): LongWord;
function Scale(s: Single; e: Extended; w: SmallInt): Double;

const
  Greeting: string[12] = 'say "hello"';
  Table: array[0..3] of Word = (1, 200, 3000, 40000);
  Half: Double = 0.5;

implementation

function Mix(a, b: LongInt): LongInt;
begin
  Mix := (a * 7 + b) div 3 - (a mod 5) + (b shr 2) - (a and $F0) + (b or 1) xor a;
end;

function Wide(a: Int64; b: LongInt): Int64;
begin
  Wide := a * b + (a div 1000) - (a shl 3) + Table[b and 3];
end;

function Classify(n: LongInt): LongInt;
begin
  case n of
    0: Classify := 10;
    1: Classify := 11;
    2: Classify := 12;
    3: Classify := 13;
    4: Classify := 14;
    5: Classify := 15;
    6, 7: Classify := 16;
    100..200: Classify := 17;
  else
    Classify := -1;
  end;
end;

function SumPoints(const p: array of TPoint): LongInt;
var
  i, total: LongInt;
begin
  total := 0;
  for i := Low(p) to High(p) do
    if p[i].tag <> 0 then
      total := total + p[i].x * p[i].y
    else
      total := total - p[i].x;
  SumPoints := total;
end;

function Weekend(d: TDays): Boolean;
const
  Days: TDaySet = [Sat, Sun];
begin
  Weekend := d in Days;
end;

function CountChars(const s: ShortString; c: Char): LongInt;
var
  i, n: LongInt;
begin
  n := 0;
  i := 1;
  while i <= Length(s) do
  begin
    if s[i] = c then Inc(n);
    Inc(i);
  end;
  CountChars := n;
end;

function Ratio(a, b: Double): Double;
begin
  Ratio := (a - b) / (b - a * Half) - b / a;
end;

function Poly(x: Double): Double;
begin
  Poly := ((x * 2.5 - 1.0) * x + 3.0) / (1.0 + x * x);
end;

procedure Swap(var a, b: LongInt);
var
  t: LongInt;
begin
  t := a;
  a := b;
  b := t;
end;

function Nested(n: LongInt): LongInt;
var
  acc: LongInt;

  procedure Add(k: LongInt);
  begin
    acc := acc + k * n;
  end;

var
  i: LongInt;
begin
  acc := 0;
  for i := 1 to n do Add(i);
  Nested := acc;
end;

function Rotate(v: LongWord; n: Byte): LongWord;
begin
  Rotate := (v shl n) or (v shr (32 - n));
end;

function Scale(s: Single; e: Extended; w: SmallInt): Double;
var
  t: Single;
begin
  t := s * w;
  Scale := t / e - e * s;
end;

end.
