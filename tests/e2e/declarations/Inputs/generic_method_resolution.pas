program generic_method_resolution;
{$mode objkzr}
{$interfaces corba}
type
  generic IPut<T> = interface
    procedure Put(a: T);
  end;
  IPutInt = specialize IPut<LongInt>;
  TImpl = class(IPutInt)
    procedure Store(a: LongInt);
    procedure specialize IPut<LongInt>.Put = Store;
  end;
  TBad = class(IPutInt)
    procedure Store(a: LongInt);
    procedure specialize IPut<Word>.Put = Store;
  end;
procedure TImpl.Store(a: LongInt);
begin
end;
procedure TBad.Store(a: LongInt);
begin
end;
begin
end.
