program h0;
procedure p(x: Pointer); assembler; nostackframe;
asm
  str h0, [x0]
end;
begin
end.
