{ The unit the compiler adds to every program and unit that uses variants.
  The variant support itself is part of the system unit (the operators,
  conversions and routines of varianth.inc), so that it serves whether or
  not this unit is loaded; this unit only has to exist. }
unit variants;

interface

implementation

end.
