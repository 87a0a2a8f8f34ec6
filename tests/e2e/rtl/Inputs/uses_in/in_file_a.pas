unit in_file_a;

interface

function area(w, h: integer): integer;

implementation

uses in_file_b in 'uses_in/more/in_file_b.pas';

function area(w, h: integer): integer;
begin
  area := twice(w * h) div 2
end;

end.
