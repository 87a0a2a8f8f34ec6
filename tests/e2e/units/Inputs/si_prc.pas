{ The start-up unit that the PowerPC64 Linux target puts into every program:
  it links the start-up object "prt0.o" a test makes of
  run/Inputs/prt0_powerpc64.s, which calls the program's main routine. }
unit si_prc;
interface
implementation
{$L prt0.o}
end.
