unit gennobody_user;
{$mode objkzr}
interface
uses gennobody;
type
  TCharHolder = specialize THolder<Char>;
implementation
type
  TWordHolder = specialize THolder<Word>;
end.
