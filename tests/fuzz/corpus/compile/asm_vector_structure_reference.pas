program vectors;
procedure f; assembler; nostackframe;
asm
  ld2 x0, [x1]
  st1 x0, [x1], #16
  ld2 x0, [x1, #16]
  ld2 x0, [x1, x2]
  st4 x0, [x1, #16]!
  ld1 x0, [x1]!
  ldr x0, [x1, #16]
end;
begin
end.
