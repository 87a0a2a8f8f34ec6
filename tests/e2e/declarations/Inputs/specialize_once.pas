program specialize_once;
{$mode objkzr}
type
  generic TBox<T> = record
    value: T;
  end;
  TIntBox = specialize TBox<LongInt>;
  TIntBox2 = specialize TBox<LongInt>;
  TCharBox = specialize TBox<Char>;
var
  a: TIntBox;
  b: TIntBox2;
  c: TCharBox;
begin
  a.value := 40;
  b := a;
  c.value := 'x';
  a.value := b.value + SizeOf(TCharBox);
  c := a;
end.
