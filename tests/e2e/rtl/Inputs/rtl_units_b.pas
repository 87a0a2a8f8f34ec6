{ The second unit of the units test: uses the first, so that it is
  initialised after it and finalised before it. }
unit rtl_units_b;

interface

function thrice(v: LongInt): LongInt;

implementation

uses rtl_units_a;

function thrice(v: LongInt): LongInt;
begin
  thrice := twice(v) + v
end;

initialization
  counter := counter * 10;
  say('init b'); say_int(counter); say(#10);
finalization
  say('final b'); say_int(counter); say(#10);
  ExitCode := ExitCode + 5;
end.
