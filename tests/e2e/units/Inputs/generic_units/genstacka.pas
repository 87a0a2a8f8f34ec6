unit genstacka;
{$mode objkzr}
interface
type
  generic TStack<T> = class
  private
    items: array[0..7] of T;
    count: LongInt;
  public
    procedure Push(v: T);
    function Pop: T;
    function Size: LongInt; virtual;
  end;
  TIntStack = specialize TStack<LongInt>;
function ReversedLetters: ShortString;
implementation
uses genstackb;
procedure TStack.Push(v: T);
begin
  items[count] := v;
  Inc(count);
end;
function TStack.Pop: T;
begin
  Dec(count);
  result := items[count];
end;
function TStack.Size: LongInt;
begin
  result := count;
end;
function ReversedLetters: ShortString;
var
  s: TCharStack;
begin
  s := TCharStack.Create;
  Fill(s, 'abc');
  result := '';
  while s.Size > 0 do
    result := result + s.Pop;
  s.Free;
end;
end.
