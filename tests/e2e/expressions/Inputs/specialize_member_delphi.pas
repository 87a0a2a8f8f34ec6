program specialize_member_delphi;
{$mode delphi}{$modeswitch advancedrecords}
type
  TOuter = record
    type
      TIn<T> = record
        v: T;
      end;
  end;
var
  n: LongInt;
  o: TOuter;
begin
  n := SizeOf(TOuter.TIn<Int64>);
  n := SizeOf(o.TIn<Word>);
end.
