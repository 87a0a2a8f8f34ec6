{ The unit that the objkzr mode loads: the types that mode gives other
  sizes than the default mode. }
unit objpas;

{$implicitexceptions off}

interface

type
  Integer = LongInt;
  PInteger = ^Integer;

const
  MaxInt = MaxLongint;

implementation

end.
