{ The unit that the macpas mode loads: that mode's programs need nothing
  of it beyond the system unit yet. }
unit macpas;

{$implicitexceptions off}

interface

implementation

end.
