program generic_in_generic;
{$mode objkzr}
{$modeswitch advancedrecords}
type
  generic TBox<T> = record
    generic function Inner<U>(a: U): T;
  end;
begin
end.
