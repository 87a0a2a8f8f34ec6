{ The start-up unit that the PowerPC64 Linux target puts into every program
  linked with the C library; the tests only look at the link it leads to. }
unit si_c;
interface
implementation
end.
