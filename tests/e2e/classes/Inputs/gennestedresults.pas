{ Generics whose bodies hold nested functions and locals typed by
  specialisations with the generic's parameter. }
unit gennestedresults;
{$mode delphi}

interface

type
  TCell<T> = record
    first, second: T;
  end;

  TStack<T> = class
    top: T;
    function Pair: TCell<T>;
    function Spawn: TStack<T>;
  end;

function Twin<T>(x: T): TCell<T>;
function Swapped<T>(const c: TCell<T>): TCell<T>;

implementation

function TStack<T>.Pair: TCell<T>;
  // The method's own field, read from the nested function.
  function Make: TCell<T>;
  begin
    with Result do begin
      first := top;
      second := top + top;
    end;
  end;
begin
  Result := Make;
end;

function TStack<T>.Spawn: TStack<T>;
  function Make(x: T): TStack<T>;
  begin
    Result := TStack<T>.Create;
    Result.top := x * 3;
  end;
begin
  Result := Make(top);
end;

function Twin<T>(x: T): TCell<T>;
  function Make: TCell<T>;
  begin
    Result.first := x;
    Result.second := -x;
  end;
begin
  Result := Make;
end;

function Swapped<T>(const c: TCell<T>): TCell<T>;
var
  cell: TCell<T>;
begin
  cell.first := c.second;
  cell.second := c.first;
  Result := cell;
end;

end.
