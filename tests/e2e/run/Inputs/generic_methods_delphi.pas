program generic_methods_delphi;
{$mode delphi}
{$I helper.inc}
type
  TRec = record
    base: LongInt;
    function Pick<T>(a, b: T; first: Boolean): T;
  end;
function Twice<T>(a: T): T;
begin
  result := a + a;
end;
function TRec.Pick<T>(a, b: T; first: Boolean): T;
begin
  if first then result := a else result := b;
end;
var
  r: TRec;
begin
  print_part(Twice<LongInt>(21));
  print_part(r.Pick<LongInt>(1, 2, false));
  print_part(r.Pick<Word>(3, 4, true));
  print_char(#10);
end.
