{ The unit that the iso mode loads.  The standard's procedures on files
  (get, put, eof, eoln and the program parameters) are helpers of the
  system unit; this unit adds what the standard names beside them. }
unit iso7185;

{$implicitexceptions off}

interface

implementation

end.
