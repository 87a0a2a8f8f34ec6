unit gendelphi;
{$mode delphi}

interface

type
  TBox<T> = class
  private
    FValue: T;
    function GetValue: T;
  public
    constructor Create(const v: T);
    function Twice: T;
    class function Made: integer;
    property Value: T read GetValue;
  end;

  TPair<K, V> = record
    key: K;
    value: V;
    function KeyOf: K;
    procedure Assign(const k1: K; const v1: V);
  end;

  TUtil = class
    class function Larger<T>(a, b: T): T;
  end;

{ The generics' bodies are specialised in other modules: what they use
  must be in the interface. }
var
  boxes_made: integer;

implementation

constructor TBox<T>.Create(const v: T);
begin
  FValue := v;
  inc(boxes_made)
end;

function TBox<T>.GetValue: T;
begin
  result := FValue
end;

function TBox<T>.Twice: T;
begin
  result := FValue + FValue
end;

class function TBox<T>.Made: integer;
begin
  result := boxes_made
end;

function TPair<K, V>.KeyOf: K;
begin
  result := key
end;

procedure TPair<K, V>.Assign(const k1: K; const v1: V);
begin
  key := k1;
  value := v1
end;

class function TUtil.Larger<T>(a, b: T): T;
begin
  if a > b then result := a else result := b
end;

end.
