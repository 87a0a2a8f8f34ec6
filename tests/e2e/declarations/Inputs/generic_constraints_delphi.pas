{$mode delphi}
program generic_constraints_delphi;
type
  TNeedsRecord<T: record> = record
    x: T;
  end;
  TOrdinal = TNeedsRecord<LongInt>;
  TBad = TNeedsRecord<TNeedsRecord>;
begin
end.
