program nested_type_refs;
{$mode objkzr}{$modeswitch advancedrecords}
type
  TOuter = record
    type
      TInner = record
        w: Word;
      end;
      generic TIn<T> = record
        v: T;
      end;
    var
      own: TOuter.TInner;
  end;
  TAlias = TOuter.TInner;
  TBad = TOuter.TNothing;
var
  a: TOuter.TInner;
  b: TOuter.specialize TIn<Int64>;
  c: TAlias;
  n: LongInt;
procedure p(x: TOuter.TInner; y: TOuter.specialize TIn<Byte>);
begin
end;
begin
  n := SizeOf(a) + SizeOf(b) + SizeOf(c) + SizeOf(TOuter);
end.
