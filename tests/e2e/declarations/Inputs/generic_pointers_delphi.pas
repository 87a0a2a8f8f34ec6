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
    next: ^TBox<T>;
  end;
  PWordBox = ^TBox<Word>;
var
  p: TPair;
  q: TPair<Int64>;
  r: TBox<Byte>;
  w: PWordBox;
  x: ^TBox<Word>;
  n: LongInt;
begin
  w := x;
  r.next := @r;
  n := SizeOf(p.a) + SizeOf(q.b) + SizeOf(r.next^.v) + SizeOf(w^.v) * 100;
end.
