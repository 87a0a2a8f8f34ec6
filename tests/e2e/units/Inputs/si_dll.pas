{ The start-up unit that the PowerPC64 Linux target puts into every library;
  the tests' libraries need none of its work. }
unit si_dll;
interface
implementation
end.
