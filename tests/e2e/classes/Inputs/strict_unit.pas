unit strict_unit;
{$mode delphi}
interface

type
  TReg = class
  strict private
    FCount: Integer;
    procedure Step;
  strict protected
    FName: ShortString;
    function Twice: Integer;
  public
    procedure Bump;
    function Count: Integer;
  end;

implementation

procedure TReg.Step;
begin
  Inc(FCount);
end;

function TReg.Twice: Integer;
begin
  Result := FCount * 2;
end;

procedure TReg.Bump;
begin
  Step;
  Self.Step;
end;

function TReg.Count: Integer;
begin
  Result := FCount;
end;

end.
