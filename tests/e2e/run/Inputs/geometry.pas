unit geometry;
{$mode objkzr}
{$H+}
{$modeswitch advancedrecords}

{ Shapes kept in the generic containers, specialised here and in the
  program. }

interface

uses collections;

type
  TPoint = record
    x, y: Double;
    class operator = (const a, b: TPoint): Boolean;
  end;

  TShape = class
    name: AnsiString;
    function Area: Double; virtual; abstract;
    function Describe: AnsiString; virtual;
  end;

  TCircle = class(TShape)
    centre: TPoint;
    radius: Double;
    function Area: Double; override;
  end;

  TPolygon = class(TShape)
    points: specialize TVector<TPoint>;
    constructor Create(const aname: AnsiString);
    destructor Destroy; override;
    function Area: Double; override;
    function Describe: AnsiString; override;
  end;

  TShapes = specialize TVector<TShape>;
  TNames = specialize TVector<AnsiString>;

function Point(x, y: Double): TPoint;
function ByArea(const a, b: TShape): LongInt;
function Names(shapes: TShapes): TNames;

implementation

class operator TPoint.= (const a, b: TPoint): Boolean;
begin
  Result := (a.x = b.x) and (a.y = b.y);
end;

function Point(x, y: Double): TPoint;
begin
  Result.x := x;
  Result.y := y;
end;

function TShape.Describe: AnsiString;
var
  s: ShortString;
begin
  Str(Area:0:3, s);
  Result := name + ' ' + s;
end;

function TCircle.Area: Double;
begin
  Result := Pi * radius * radius;
end;

constructor TPolygon.Create(const aname: AnsiString);
begin
  name := aname;
  points := specialize TVector<TPoint>.Create;
end;

destructor TPolygon.Destroy;
begin
  points.Free;
  inherited Destroy;
end;

{ The shoelace formula. }
function TPolygon.Area: Double;
var
  i, j: LongInt;
begin
  Result := 0;
  for i := 0 to points.Count - 1 do begin
    j := (i + 1) mod points.Count;
    Result := Result + points[i].x * points[j].y - points[j].x * points[i].y;
  end;
  Result := Abs(Result) / 2;
end;

function TPolygon.Describe: AnsiString;
var
  s: ShortString;
begin
  Str(points.Count, s);
  Result := inherited Describe + ' (' + s + ' corners)';
end;

function ByArea(const a, b: TShape): LongInt;
begin
  if a.Area < b.Area then Result := -1
  else if a.Area > b.Area then Result := 1
  else Result := 0;
end;

function Names(shapes: TShapes): TNames;
var
  i: LongInt;
begin
  Result := TNames.Create;
  for i := 0 to shapes.Count - 1 do Result.Add(shapes[i].name);
end;

end.
