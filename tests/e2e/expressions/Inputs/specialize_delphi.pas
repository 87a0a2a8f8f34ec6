program specialize_delphi;
{$mode delphi}
type
  TBox<T> = record
    value: T;
    extra: Word;
  end;
  TCell<T> = class
    item: T;
  end;
var
  a: TBox<LongInt>;
  n: LongInt;
  c: TObject;
  b: Boolean;
begin
  n := SizeOf(TBox<Int64>);
  a := TBox<LongInt>(a);
  n := TCell<LongInt>(c).item;
  b := n < 3;
  n := SizeOf(TBox);
  a := Default(TBox<LongInt>);
end.
