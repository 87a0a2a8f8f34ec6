unit genwaitb;
{$mode objkzr}
interface
function SumTo(n: LongInt): LongInt;
function TwiceWord(w: Word): Word;
implementation
uses genwaita;
type
  TIntCounter = specialize TCounter<LongInt>;
function SumTo(n: LongInt): LongInt;
var
  c: TIntCounter;
  i: LongInt;
begin
  c := TIntCounter.Create;
  for i := 1 to n do
    c.Add(i);
  result := c.total;
  c.Free;
end;
function TwiceWord(w: Word): Word;
begin
  result := specialize Twice<Word>(w);
end;
end.
