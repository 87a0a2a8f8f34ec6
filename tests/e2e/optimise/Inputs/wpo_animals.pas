unit wpo_animals;
{$mode objkzr}

interface

type
  TAnimal = class
    function Sound: string; virtual;
    function Legs: Integer; virtual;
  end;

  TDog = class(TAnimal)
    function Sound: string; override;
  end;

  TBird = class(TAnimal)
    function Sound: string; override;
    function Legs: Integer; override;
  end;

  // Never instantiated anywhere.
  TFish = class(TAnimal)
    function Sound: string; override;
  end;

function Describe(a: TAnimal): string;

implementation

function TAnimal.Sound: string;
begin
  Result := '...';
end;

function TAnimal.Legs: Integer;
begin
  Result := 4;
end;

function TDog.Sound: string;
begin
  Result := 'woof';
end;

function TBird.Sound: string;
begin
  Result := 'tweet';
end;

function TBird.Legs: Integer;
begin
  Result := 2;
end;

function TFish.Sound: string;
begin
  Result := 'blub';
end;

function Describe(a: TAnimal): string;
var
  s: string;
begin
  Str(a.Legs, s);
  Result := a.Sound + ' on ' + s + ' legs';
end;

end.
