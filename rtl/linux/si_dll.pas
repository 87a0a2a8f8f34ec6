{ The start-up unit that the linker puts into every library of the targets
  that take their entry through a unit: it links the library's start-up
  object, whose routine the dynamic linker calls when it loads the
  library. }
unit si_dll;
interface
implementation
{$L dllprt0.o}
end.
