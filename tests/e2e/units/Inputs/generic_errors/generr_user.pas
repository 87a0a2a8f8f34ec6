// Specialises an unfitting argument in its implementation, then errs itself.
unit generr_user;
{$mode objkzr}
interface
implementation
uses generr;
var
  s: specialize TAdder<Boolean>;
  u: LongInt;
begin
  u := 'y';
end.
