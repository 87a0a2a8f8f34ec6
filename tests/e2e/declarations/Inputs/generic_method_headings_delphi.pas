program generic_method_headings_delphi;
{$mode delphi}
type
  TPair<K, V> = class
    key: K;
    function First: K;
    function Second: K;
  end;
function TPair<K, V>.First: K;
begin
  result := key
end;
function TPair<A, V>.Second: K;
begin
  result := key
end;
begin
end.
