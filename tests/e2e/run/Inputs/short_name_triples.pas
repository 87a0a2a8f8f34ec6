{ A generic record of the short-name test declared in a unit: its methods
  name the record by its short name, and other units specialise it. }
unit short_name_triples;
{$mode objkzr}
{$modeswitch advancedrecords}

interface

type
  generic TTriple<T> = record
    x, y, z: T;
    function rotated: TTriple;
    function sum(const other: TTriple): T;
  end;

implementation

function TTriple.rotated: TTriple;
begin
  result.x := y;
  result.y := z;
  result.z := x;
end;

function TTriple.sum(const other: TTriple): T;
begin
  result := x + y + z + other.x + other.y + other.z;
end;

end.
