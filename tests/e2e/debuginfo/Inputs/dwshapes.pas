unit dwshapes;
{$mode objkzr}

interface

type
  TShape = class
  private
    fname: ShortString;
  protected
    fsides: LongInt;
  public
    constructor create(const aname: ShortString; asides: LongInt);
    function describe: AnsiString; virtual;
  end;
  TSquare = class(TShape)
    edge: Double;
    function describe: AnsiString; override;
  end;
  TCorner = record
    x, y: Int64;
  end;

var
  shape_count: LongInt;

function total_sides(const shapes: array of TShape): LongInt;

implementation

var
  created: LongInt;

constructor TShape.create(const aname: ShortString; asides: LongInt);
begin
  fname := aname;
  fsides := asides;
  inc(created);
  inc(shape_count);
end;

function TShape.describe: AnsiString;
begin
  describe := fname;
end;

function TSquare.describe: AnsiString;
begin
  describe := 'square ' + fname;
end;

function total_sides(const shapes: array of TShape): LongInt;
var
  i: LongInt;
begin
  total_sides := 0;
  for i := low(shapes) to high(shapes) do
    total_sides := total_sides + shapes[i].fsides;
end;

end.
