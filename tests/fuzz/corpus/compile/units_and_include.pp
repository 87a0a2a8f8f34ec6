program withunits;
uses shapes;
{$I values.inc}
var
  r: TRect;
begin
  r := MakeRect(1, 2);
  if Width(r) = first then
    r.right := second;
end.
//--- shapes.pp
unit shapes;
interface
type
  TRect = record
    left, right: LongInt;
  end;
function MakeRect(l, r: LongInt): TRect;
function Width(const r: TRect): LongInt;
implementation
function MakeRect(l, r: LongInt): TRect;
begin
  MakeRect.left := l;
  MakeRect.right := r;
end;
function Width(const r: TRect): LongInt;
begin
  Width := r.right - r.left;
end;
end.
//--- values.inc
const
  first = 1;
  second = 2;
