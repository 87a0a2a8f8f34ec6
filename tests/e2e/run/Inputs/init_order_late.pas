{ A unit of the initialisation-order test that is first named in the
  implementation part of another unit. }
unit init_order_late;

interface

var
  late_value: LongInt;

implementation

initialization
  late_value := 5;
  writeln('init late');
finalization
  writeln('final late');
end.
