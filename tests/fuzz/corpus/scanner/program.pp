program shapes;
{ a brace comment } (* a parenthesis comment *) // a line comment
{$mode objkzr}{$H+}
uses sysutils;
type
  TShape = class
    FArea: double;
    function Area: double; virtual;
  end;
  generic TList<T> = class end;
const
  hex = $FF; oct = &17; bin = %1010; big = 1.5e-3;
  greeting = 'it''s'#13#10'done'; ch = #65; wide = #$263A;
var
  p: ^longint; s: string[20]; r: set of 0..31;
function TShape.Area: double;
begin
  Result := FArea * 2.0 ** 2;
end;
begin
  if (hex >= 255) and not (oct <> 15) or (bin <= 10) then
    s := greeting + ch
  else
    r := [1..3, 5] - [2];
  p := @hex; p^ := p^ shl 2 div 3 mod 7 xor 1;
  asm
    nop
  end;
end.
