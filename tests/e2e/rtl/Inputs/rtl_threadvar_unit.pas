{ Thread variables of a unit, in its interface and its implementation,
  read and written by the unit's routines and by the program. }
unit rtl_threadvar_unit;

interface

threadvar
  total: LongInt;
  trail: AnsiString;

procedure add(n: Int64);
function hidden_steps: Int64;

implementation

threadvar
  steps: Int64;

procedure add(n: Int64);
  procedure step;
  begin
    steps := steps + 1;
    total := total + LongInt(n);
  end;
begin
  step;
  trail := trail + '+';
end;

function hidden_steps: Int64;
begin
  hidden_steps := steps;
end;

end.
