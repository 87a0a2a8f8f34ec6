{$mode objkzr}
program asm_in_generic;
generic procedure G<T>(x: T);
begin
  asm
    ldr x0, x
  end;
end;
begin
end.
