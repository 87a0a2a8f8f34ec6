unit gentables;
{$mode objkzr}
{$modeswitch advancedrecords}
interface
type
  generic TPair<T> = record
    a, b: T;
    function Sum: T;
  end;
  TIntPair = specialize TPair<LongInt>;
function WordSum(x, y: Word): Word;
implementation
type
  TWordPair = specialize TPair<Word>;
function TPair.Sum: T;
begin
  result := a + b;
end;
function WordSum(x, y: Word): Word;
var
  p: TWordPair;
begin
  p.a := x;
  p.b := y;
  result := p.Sum;
end;
end.
