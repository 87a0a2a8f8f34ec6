{$mode objkzr}
program generic_params;
type
  generic TBox<T> = record
    value: T;
  end;
  generic TTwo<K; V> = record
    key: K;
    val: V;
  end;
  generic TNew<T: class, constructor> = record
    x: T;
  end;
  generic TNum<T: LongInt> = record
    x: LongInt;
  end;
  generic TBoth<T: record, class> = record
    x: LongInt;
  end;
  TPlain = LongInt;
  generic TPlain<T> = record
    x: T;
  end;
begin
end.
