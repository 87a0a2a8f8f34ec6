program generic_virtual;
{$mode objkzr}
type
  generic TBase<T> = class
    function Get: T; virtual;
    procedure Put(const v: T); virtual; abstract;
  end;
  generic TDerived<T> = class(specialize TBase<T>)
    function Get: T; override;
    procedure Put(const v: T); override;
  end;
  TBaseL = specialize TBase<LongInt>;
  TMore = class(TBaseL)
    function Get: LongInt; override;
  end;
  TD = specialize TDerived<Word>;
  TBad = class
    generic function Same<U>(a: U): U;
    generic function Other<U>(a: U): U; virtual;
  end;
function TBase.Get: T; begin result := Default(T); end;
function TDerived.Get: T; begin result := inherited Get; end;
procedure TDerived.Put(const v: T); begin end;
function TMore.Get: LongInt; begin result := 1; end;
generic function TBad.Same<U>(a: U): U; begin result := a; end;
generic function TBad.Other<U>(a: U): U; begin result := a; end;
begin
end.
