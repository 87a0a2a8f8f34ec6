{ A unit whose finalisation shows that a run-time error ends the program
  through the finalisations of its units. }
unit faultunit;
interface
implementation
finalization
  writeln('finalised');
end.
