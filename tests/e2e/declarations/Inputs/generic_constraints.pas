{$mode objkzr}
program generic_constraints;
type
  TRec = record a: LongInt; end;
  generic TNeedsRecord<T: record> = record
    x: T;
  end;
  generic TTwo<A; B> = record
    x: A;
    y: B;
  end;
  TOk = specialize TNeedsRecord<TRec>;
  TBad = specialize TNeedsRecord<LongInt>;
  TEmpty = specialize TNeedsRecord<>;
  TPair = specialize TTwo<TRec, LongInt>;
begin
end.
