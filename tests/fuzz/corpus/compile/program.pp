program fuzzseed;
{$mode objkzr}
type
  TColour = (red, green, blue);
  TPoint = record
    x, y: LongInt;
  end;
  TShape = class
  private
    FName: ShortString;
  public
    constructor Create(const n: ShortString);
    function Area: Double; virtual;
    property Name: ShortString read FName;
  end;
  TSquare = class(TShape)
    side: Double;
    function Area: Double; override;
  end;
  generic TBox<T> = record
    value: T;
  end;

constructor TShape.Create(const n: ShortString);
begin
  FName := n;
end;

function TShape.Area: Double;
begin
  Result := 0;
end;

function TSquare.Area: Double;
begin
  Result := side * side;
end;

function Sum(const a: array of LongInt): LongInt;
var
  i: LongInt;
begin
  Result := 0;
  for i := Low(a) to High(a) do
    Inc(Result, a[i]);
end;

var
  p: TPoint;
  c: TColour;
  s: set of TColour;
  b: specialize TBox<LongInt>;
  i: LongInt;
begin
  p.x := 1;
  p.y := p.x * 2 + Sum([1, 2, 3]);
  s := [red, blue];
  for c := red to blue do
    if c in s then
      i := Ord(c)
    else
      i := -1;
  b.value := i;
  case b.value of
    0: p.x := 0;
    1..5: p.y := 1;
  else
    p.x := p.y;
  end;
  while p.x > 0 do
    Dec(p.x);
  repeat
    Inc(i);
  until i > 10;
end.
