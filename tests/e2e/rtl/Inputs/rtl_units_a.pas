{ The first unit of the units test: the test's output routines, and an
  initialisation and finalisation that say when they run. }
unit rtl_units_a;

interface

procedure say(const s: ShortString);
procedure say_int(v: Int64);
function twice(v: LongInt): LongInt;

var
  counter: LongInt;

implementation

{$I say.inc}

function twice(v: LongInt): LongInt;
begin
  twice := 2 * v
end;

initialization
  counter := 1;
  say('init a'); say_int(counter); say(#10);
finalization
  say('final a'); say_int(counter); say(#10);
end.
