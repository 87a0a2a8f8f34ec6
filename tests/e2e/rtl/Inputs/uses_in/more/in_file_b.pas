unit in_file_b;

interface

function twice(x: integer): integer;

implementation

function twice(x: integer): integer;
begin
  twice := x + x
end;

end.
