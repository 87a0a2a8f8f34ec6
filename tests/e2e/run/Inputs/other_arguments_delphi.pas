unit other_arguments_delphi;
{$mode delphi}

interface

type
  // Named with its parameters swapped in its own declaration.
  TPair<K, V> = record
    key: K;
    value: V;
    function Swapped: TPair<V, K>;
    function Keyed(const newkey: V): TPair<V, K>;
  end;

  TChain<A, B> = class
    first: A;
    second: B;
    back: TChain<B, A>;
    function Flip: TChain<B, A>;
    function Depth: Integer;
  end;

function Describe<X, Y>(const a: X; const b: Y; n: Integer): string;

implementation

function TPair<K, V>.Swapped: TPair<V, K>;
begin
  Result.key := value;
  Result.value := key;
end;

function TPair<K, V>.Keyed(const newkey: V): TPair<V, K>;
begin
  Result := Swapped;
  Result.key := newkey;
end;

function TChain<A, B>.Flip: TChain<B, A>;
begin
  Result := TChain<B, A>.Create;
  Result.first := second;
  Result.second := first;
  Result.back := Self;
end;

function TChain<A, B>.Depth: Integer;
begin
  if back = nil then Result := 0 else Result := back.Depth + 1;
end;

function Describe<X, Y>(const a: X; const b: Y; n: Integer): string;
begin
  if n = 0 then Result := '.' else Result := '<' + Describe<Y, X>(b, a, n - 1) + '>';
end;

end.
