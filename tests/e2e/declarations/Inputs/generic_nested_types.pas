program generic_nested_types;
{$mode objkzr}{$modeswitch advancedrecords}
type
  generic TOuter<T> = record
    type
      TIn = record
        v: T;
      end;
    var
      f: TIn;
      g: record
        w: T;
      end;
  end;
  generic TCell<T> = class
    item: T;
  end;
  TO8 = specialize TOuter<Int64>;
  TO2 = specialize TOuter<Word>;
  TC = specialize TCell<Byte>;
var
  a: TO8.TIn;
  b: TO2.TIn;
  n: LongInt;
begin
  n := SizeOf(a) + SizeOf(b) + SizeOf(TO8);
end.
