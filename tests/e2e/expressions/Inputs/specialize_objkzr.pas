program specialize_objkzr;
{$mode objkzr}
type
  generic TBox<T> = record
    value: T;
    extra: Word;
  end;
  generic TCell<T> = class
    item: T;
  end;
  TPlain = record
    x: Byte;
  end;
var
  a: specialize TBox<LongInt>;
  n: LongInt;
  c: TObject;
begin
  n := SizeOf(specialize TBox<Int64>);
  a := specialize TBox<LongInt>(a);
  n := specialize TCell<LongInt>(c).item;
  n := SizeOf(TBox);
  n := SizeOf(specialize TPlain<LongInt>);
  n := SizeOf(specialize TBox<LongInt, Byte>);
  n := SizeOf(specialize TBox<>);
  n := SizeOf(specialize TBox<Nothing>);
  n := SizeOf(specialize n<LongInt>);
  a := Default(specialize TBox<LongInt>);
end.
