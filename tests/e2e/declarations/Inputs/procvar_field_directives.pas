program procvar_field_directives;
{$mode objkzr}
procedure C; cdecl;
begin
end;
procedure D;
begin
end;
type
  TRec = record
    a: procedure; cdecl;
    b: procedure cdecl;
    f: procedure;
    case Byte of
      0: (v: procedure; cdecl);
  end;
  TObj = class
    g: procedure; cdecl;
  public
    h: procedure;
  end;
var
  r: TRec;
  o: TObj;
begin
  r.a := @C;
  r.b := @C;
  r.f := @D;
  r.v := @C;
  o.g := @C;
  o.h := @D;
  r.a := @D;
  o.g := @D;
  o.h := @C;
end.
