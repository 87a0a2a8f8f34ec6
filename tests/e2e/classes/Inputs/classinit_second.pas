unit classinit_second;
{$mode objkzr}
interface

uses classinit_first;

type
  TSecond = class(TFirst)
  public
    class var Copied: Integer;
    class constructor Create;
    class destructor Destroy;
  end;

implementation

// The unit has neither initialization nor finalization section: the class
// constructor and destructor still run.
class constructor TSecond.Create;
begin
  Copied := Ready + 1;
  writeln('second class constructor ', Copied);
end;

class destructor TSecond.Destroy;
begin
  writeln('second class destructor');
end;

end.
