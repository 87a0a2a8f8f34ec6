{$mode objkzr}
program helper_for_itself;
type
  generic TLink<T> = class
    v: T;
  end;
  generic TFoo<T> = class
    procedure p;
  end;
procedure TFoo.p;
type
  TH4 = record helper for TH4 end;
  TIntLink = specialize TLink<LongInt>;
begin
end;
begin
end.
