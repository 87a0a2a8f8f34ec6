program generic_param_names;
{$mode objkzr}
type
  generic TBox<T> = record
    T: LongInt;
  end;
  TB = specialize TBox<Byte>;
  TP = procedure(x: LongInt; y: x);
  generic TQ<T> = procedure(T: T);
begin
end.
