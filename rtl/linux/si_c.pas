{ The start-up unit that the linker puts into every program of the targets
  that take their process entry through a unit, when the program is linked
  against the C library: it links the library's start-up object for
  programs with the C library. }
unit si_c;
interface
implementation
{$L cprt0.o}
end.
