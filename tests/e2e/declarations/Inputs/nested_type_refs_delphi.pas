program nested_type_refs_delphi;
{$mode delphi}{$modeswitch advancedrecords}
type
  TOuter = record
    type
      TInner = record
        w: Word;
      end;
      TIn<T> = record
        v: T;
      end;
    var
      own: TOuter.TInner;
  end;
  TAlias = TOuter.TInner;
  TBad = TOuter.TNothing;
var
  a: TOuter.TInner;
  b: TOuter.TIn<Int64>;
  c: TAlias;
  n: LongInt;
procedure p(x: TOuter.TInner; y: TOuter.TIn<Byte>);
begin
end;
begin
  n := SizeOf(a) + SizeOf(b) + SizeOf(c) + SizeOf(TOuter);
end.
