{ The start-up unit that the linker puts into every program of the targets
  that take their process entry through a unit: it links the library's
  start-up object. }
unit si_prc;
interface
implementation
{$L prt0.o}
end.
