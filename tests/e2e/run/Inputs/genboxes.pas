unit genboxes;
{$mode objkzr}
{$modeswitch advancedrecords}
interface
type
  generic TBox<T> = record
    v: T;
    function Doubled: T;
    procedure Put(a: T);
  end;
  generic TFunc<T> = function(a: T): T;
  TIntBox = specialize TBox<LongInt>;
function BoxedInside(a: Word): Word;
implementation
type
  TWordBox = specialize TBox<Word>;
function TBox.Doubled: T;
begin
  result := v + v;
end;
procedure TBox.Put(a: T);
begin
  v := a;
end;
function BoxedInside(a: Word): Word;
var
  b: TWordBox;
begin
  b.Put(a);
  result := b.Doubled;
end;
end.
