{ A unit of the initialisation-order test that uses the base unit in its
  interface and the late unit in its implementation: both must be set up
  when its own initialisation runs. }
unit init_order_mid;

interface

uses init_order_base;

var
  mid_value: LongInt;

implementation

uses init_order_late;

initialization
  mid_value := base_value + late_value;
  writeln('init mid ', mid_value);
finalization
  writeln('final mid');
end.
