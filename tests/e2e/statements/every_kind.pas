// A program with a statement of every kind and the nodes a real program
// makes compiles to an object on every processor, at the default level and
// at -O2, with no node left without its code generator: assignments, calls,
// if, case of ordinals and of strings, while, repeat, for up and down, for-in
// over a set, an array and a string, with, goto and labels, break, continue,
// exit with a value, try..except with on-clauses and an else part,
// try..finally, raise and re-raise, assembler, empty and compound
// statements; inline intrinsics, sets, short and long strings, 64-bit and
// real arithmetic, records, pointers, dynamic and open arrays, procedure and
// method variables, virtual and class methods, properties, is and as, an
// old-style object made by New, nested routines.  Nothing here asks for the
// library's methods: the in-memory system unit has none, nor the helpers
// of raise, is and as, so these are there only with the library; the
// assembler statement is not there for qxc386, which has no reader yet.
// RUN: rm -rf %t && mkdir -p %t/plain %t/opt && cd %t
// RUN: %qxc -d%system_unit -Cn -FU%t/plain %s 2>&1 | FileCheck %s --allow-empty --implicit-check-not=Fatal: --implicit-check-not=Error:
// RUN: test -s %t/plain/every_kind.o
// RUN: %qxc -d%system_unit -O2 -Cn -FU%t/opt %s 2>&1 | FileCheck %s --allow-empty --implicit-check-not=Fatal: --implicit-check-not=Error:
// RUN: test -s %t/opt/every_kind.o
// CHECK-NOT: cannot be compiled yet
program every_kind;
{$mode objkzr}
{$H+}
{$goto on}

label
  done;

type
  TColour = (red, green, blue, cyan);
  TColours = set of TColour;
  TPoint = record
    x, y: LongInt;
  end;
  PPoint = ^TPoint;
  TInts = array of LongInt;
  TFixed = array[1..4] of Int64;
  TIntFunction = function(a, b: LongInt): LongInt;
  TNotify = procedure(v: LongInt) of object;

  TShape = class
  private
    fname: AnsiString;
    fsides: LongInt;
    procedure set_sides(v: LongInt);
  public
    procedure name_it(const n: AnsiString; s: LongInt);
    function area: Double; virtual;
    class function kind: LongInt; virtual;
    procedure notify(v: LongInt);
    property sides: LongInt read fsides write set_sides;
  end;
  TSquare = class(TShape)
    side: Double;
    function area: Double; override;
    class function kind: LongInt; override;
  end;
  TShapeClass = class of TShape;

  TCounter = object
    count: LongInt;
    constructor Init;
    destructor Done; virtual;
    procedure step;
  end;
  PCounter = ^TCounter;

var
  total: Int64;
  shape: TShape;

procedure TShape.name_it(const n: AnsiString; s: LongInt);
begin
  fname := n;
  fsides := s
end;

procedure TShape.set_sides(v: LongInt);
begin
  if v < 0 then v := 0;
  fsides := v
end;

function TShape.area: Double;
begin
  area := 0.0
end;

class function TShape.kind: LongInt;
begin
  kind := 1
end;

procedure TShape.notify(v: LongInt);
begin
  Inc(fsides, v)
end;

function TSquare.area: Double;
begin
  area := side * side
end;

class function TSquare.kind: LongInt;
begin
  kind := inherited kind + 1
end;

constructor TCounter.Init;
begin
  count := 0
end;

destructor TCounter.Done;
begin
end;

procedure TCounter.step;
begin
  Inc(count)
end;

function add(a, b: LongInt): LongInt;
begin
  add := a + b
end;

function sum_open(const a: array of LongInt; scale: LongInt = 1): Int64;
var
  i: LongInt;
begin
  sum_open := 0;
  for i := Low(a) to High(a) do
    sum_open := sum_open + a[i] * scale
end;

procedure swap_points(var a, b: TPoint; out c: TPoint);
var
  t: TPoint;
begin
  t := a;
  a := b;
  b := t;
  c := a
end;

// A nested routine that reads and writes its parent's locals.
function nested(n: LongInt): LongInt;
var
  acc: LongInt;

  procedure add_one(k: LongInt);
  begin
    acc := acc + k
  end;

begin
  acc := 0;
  while n > 0 do begin
    add_one(n);
    Dec(n)
  end;
  nested := acc
end;

function classify(const s: AnsiString): LongInt;
begin
  case s of
    'one': classify := 1;
    'two', 'deux': classify := 2;
    'p'..'r': classify := 3
  else
    classify := 0
  end
end;

function pick(c: TColour): LongInt;
begin
  case c of
    red: pick := 10;
    green, blue: pick := 20
  else
    pick := 30
  end
end;

function guarded(v: LongInt): LongInt;
begin
  guarded := 0;
  try
    try
      if v < 0 then begin
        shape.name_it('negative', v);
{$ifdef rtl}
        raise shape
{$endif}
      end;
      guarded := v * 2;
      if v = 7 then exit(-7)
    finally
      Inc(total)
    end
  except
    on e: TSquare do guarded := -2;
    on e: TShape do begin
      guarded := e.sides;
      e := nil
    end
  else
    guarded := -3
  end
end;

procedure rethrow;
begin
  try
{$ifdef rtl}
    raise shape
{$endif}
  except
{$ifdef rtl}
    raise
{$endif}
  end
end;

procedure loops;
label
  again;
var
  i, j: LongInt;
  c: TColour;
  colours: TColours;
  fixed: TFixed;
  ch: Char;
  q: Int64;
  s: AnsiString;
  short: string[20];
begin
  colours := [red, blue];
  Include(colours, cyan);
  Exclude(colours, red);
  if (green in colours) or (colours * [blue] = [blue]) then total := total + 1;
  colours := colours + [green] - [cyan];
  for c in colours do total := total + Ord(c);
  for c := Low(TColour) to High(TColour) do
    if c in colours then Inc(total);
  fixed[1] := 1;
  fixed[2] := 2;
  fixed[3] := 3;
  fixed[4] := 4;
  for q in fixed do total := total + q;
  s := 'abc';
  s := s + 'def' + s;
  for ch in s do total := total + Ord(ch);
  short := 'xy';
  short := short + 'z';
  short := short + s[1];
  if short > 'xya' then total := total + Length(short);
  i := 0;
  repeat
    Inc(i);
    if i = 2 then continue;
    if i > 5 then break;
    total := total + i
  until i >= 10;
  for j := 10 downto 1 do
    if j mod 2 = 1 then total := total - j;
  i := 0;
again:
  Inc(i);
  if i < 3 then goto again;
  total := total + i;
{$ifndef CPUI386}
  asm
    nop
  end;
{$endif}
  ;
  begin
  end
end;

procedure intrinsics_and_numbers;
var
  d: Double;
  sg: Single;
  x: Extended;
  q: Int64;
  i: LongInt;
  u: QWord;
  w: LongWord;
  b: Byte;
  p: PPoint;
  pt, other, third: TPoint;
  ints: TInts;
  f: TIntFunction;
  notify: TNotify;
  counter: PCounter;
  kind_of: TShapeClass;
begin
  d := 2.5;
  sg := d / 3;
  x := d * sg;
  d := d - x * d + sg;
  if d < x then d := -d;
  if d > 1e10 then q := 1 else q := 2;
  q := -q;
  q := q and $7FFFFFFFFF;
  u := QWord(q);
  u := u shl 2;
  u := QWord(q) shl 3 or 5;
  w := LongWord(u) xor LongWord(u shr 32);
  b := Byte(w and $FF);
  i := LongInt(q) div 7 + LongInt(w) mod 3;
  q := q * 3 + i - Int64(u shr 2);
  total := total + q + b + Ord(Pred(Succ(b)));
  New(p);
  p^.x := 3;
  p^.y := 4;
  with p^ do
    total := total + x * y;
  Dispose(p);
  pt.x := 1;
  pt.y := 2;
  other := pt;
  other.x := 5;
  swap_points(pt, other, third);
  total := total + third.x;
  SetLength(ints, 5);
  ints[0] := 7;
  ints[High(ints)] := 9;
  total := total + Length(ints) + sum_open(ints) + sum_open([1, 2, 3], 2);
  f := @add;
  total := total + f(2, 3);
  shape.name_it('sq', 4);
  TSquare(shape).side := 1.5;
  notify := @shape.notify;
  notify(2);
  shape.sides := shape.sides + 1;
{$ifdef rtl}
  if (shape is TSquare) and ((shape as TSquare).area > 2.0) then Inc(total);
{$endif}
  kind_of := TSquare;
  total := total + kind_of.kind + shape.sides;
  with shape do
    total := total + sides;
  New(counter, Init);
  counter^.step;
  total := total + counter^.count;
  Dispose(counter, Done)
end;

begin
  total := 0;
  loops;
  intrinsics_and_numbers;
  total := total + nested(4) + classify('deux') + classify('q') + pick(blue);
  total := total + guarded(3) + guarded(-1) + guarded(7);
  try
    rethrow
  except
    total := total + 100
  end;
  if total = 0 then goto done;
  total := -total;
done:
end.
