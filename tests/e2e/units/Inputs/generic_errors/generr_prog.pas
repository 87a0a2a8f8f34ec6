// Specialises the generics with a fitting and an unfitting argument, then errs itself.
program generr_prog;
{$mode objkzr}
uses generr;
var
  b: specialize TBox<LongInt>;
  c: specialize TBox<Boolean>;
  n: specialize TAdder<LongInt>;
  s: specialize TAdder<Boolean>;
begin
  n.v := 'x';
end.
