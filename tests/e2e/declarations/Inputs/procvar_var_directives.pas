program procvar_var_directives;
{$mode objkzr}
procedure C; cdecl;
begin
end;
procedure D;
begin
end;
var
  a: procedure; cdecl;
  b: procedure cdecl;
  e: procedure; cdecl = @C;
  f: procedure;
procedure Local;
var
  g: procedure; cdecl;
  h: procedure; cdecl = nil;
begin
  g := @C;
  g := @D;
  h := @C;
end;
begin
  a := @C;
  b := @C;
  f := @D;
  a := @D;
  e := @D;
  f := @C;
end.
