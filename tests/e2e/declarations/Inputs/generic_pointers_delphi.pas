program generic_pointers_delphi;
{$mode delphi}
type
  TPair = class
    a: Word;
  end;
  TPair<T> = class
    b: T;
  end;
  TBox<T> = record
    v: T;
  end;
var
  p: TPair;
  q: TPair<Int64>;
  r: TBox<Byte>;
  n: LongInt;
begin
  n := SizeOf(p.a) + SizeOf(q.b) + SizeOf(r);
end.
