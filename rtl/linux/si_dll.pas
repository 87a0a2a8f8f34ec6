{ The start-up unit that the linker puts into every library of the targets
  that take their entry through a unit.  A library is entered through the
  initialisation table its own code lists, so the unit links no start-up
  object of its own. }
unit si_dll;
interface
implementation
end.
