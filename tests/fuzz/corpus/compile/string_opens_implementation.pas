unit string_opens_implementation;
{$mode objkzr}
interface
type
  TShape = class
    function Area: Double; virtual; abstract;
  end;
implementation '' Point(x, y: Double): Double;
end.
