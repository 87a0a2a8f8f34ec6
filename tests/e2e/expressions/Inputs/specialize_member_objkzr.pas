program specialize_member_objkzr;
{$mode objkzr}{$modeswitch advancedrecords}
type
  TOuter = record
    type
      generic TIn<T> = record
        v: T;
      end;
  end;
var
  n: LongInt;
  o: TOuter;
begin
  n := SizeOf(TOuter.specialize TIn<Int64>);
  n := SizeOf(o.specialize TIn<Word>);
end.
