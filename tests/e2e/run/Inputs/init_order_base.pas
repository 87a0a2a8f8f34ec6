{ The unit of the initialisation-order test that the others rely on. }
unit init_order_base;

interface

var
  base_value: LongInt;

implementation

initialization
  base_value := 10;
  writeln('init base');
finalization
  writeln('final base');
end.
