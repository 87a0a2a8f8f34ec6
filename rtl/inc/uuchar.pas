{ The unit that the modes with unicode strings as their default strings
  load: Char and PChar name the wide character and its pointer, as String
  names UnicodeString there. }
unit uuchar;

{$implicitexceptions off}

interface

type
  Char = WideChar;
  PChar = PWideChar;

implementation

end.
