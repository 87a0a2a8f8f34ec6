unit classinit_first;
{$mode delphi}
interface

type
  TFirst = class
  public
    class var Ready: Integer;
    class constructor Create;
    class destructor Destroy;
  end;

  TCounter = record
    class var Start: Integer;
    class constructor Init;
    class destructor Done;
  end;

implementation

type
  // Declared in the implementation only: its class constructor runs too.
  THidden = class
    class var Seen: Integer;
    class constructor Create;
  end;

class constructor TFirst.Create;
begin
  Ready := 11;
  writeln('first class constructor ', THidden.Seen);
end;

class destructor TFirst.Destroy;
begin
  writeln('first class destructor ', Ready);
end;

class constructor TCounter.Init;
begin
  Start := 100;
  writeln('counter class constructor');
end;

class destructor TCounter.Done;
begin
  writeln('counter class destructor ', Start);
end;

class constructor THidden.Create;
begin
  Seen := 5;
  writeln('hidden class constructor');
end;

initialization
  writeln('first initialization ', TFirst.Ready, ' ', TCounter.Start);
finalization
  writeln('first finalization');
end.
