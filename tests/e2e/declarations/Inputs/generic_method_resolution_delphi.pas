program generic_method_resolution_delphi;
{$mode delphi}
{$interfaces corba}
type
  IPut<T> = interface
    procedure Put(a: T);
  end;
  TImpl = class(IPut<LongInt>)
    procedure Store(a: LongInt);
    procedure IPut<LongInt>.Put = Store;
  end;
  TBad = class(IPut<LongInt>)
    procedure Store(a: LongInt);
    procedure IPut<Word>.Put = Store;
  end;
  TNoType = class
    procedure Store(a: LongInt);
    procedure IPut<Store>.Put = Store;
  end;
  TUnknown = class
    procedure Store(a: LongInt);
    procedure IPut<TMissing>.Put = Store;
  end;
  TNoGeneric = class
    procedure Store(a: LongInt);
    procedure IGet<LongInt>.Put = Store;
  end;
procedure TImpl.Store(a: LongInt);
begin
end;
procedure TBad.Store(a: LongInt);
begin
end;
procedure TNoType.Store(a: LongInt);
begin
end;
procedure TUnknown.Store(a: LongInt);
begin
end;
procedure TNoGeneric.Store(a: LongInt);
begin
end;
begin
end.
