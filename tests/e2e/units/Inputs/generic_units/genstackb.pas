unit genstackb;
{$mode objkzr}
interface
uses genstacka;
type
  TCharStack = specialize TStack<Char>;
procedure Fill(s: TCharStack; const text: ShortString);
implementation
procedure Fill(s: TCharStack; const text: ShortString);
var
  i: LongInt;
begin
  for i := 1 to Length(text) do
    s.Push(text[i]);
end;
end.
