program generic_routines_delphi;
{$mode delphi}
type
  TRec = record
    function Pick<T>(a, b: T; first: Boolean): T;
  end;

function Twice<T>(a: T): T;
begin
  result := a + a;
end;

procedure Swap<A, B>(var x: A; var y: B; z: A);
begin
  x := z;
end;

function TRec.Pick<T>(a, b: T; first: Boolean): T;
begin
  if first then result := a else result := b;
end;

begin
end.
