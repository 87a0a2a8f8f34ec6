unit default_boxes;
{$mode objkzr}

interface

type
  generic TDefaultBox<T> = class
  private
    fvalue: T;
  public
    procedure Put(const v: T);
    function Get: T;
    procedure Clear;
  end;

implementation

procedure TDefaultBox.Put(const v: T);
begin
  fvalue := v;
end;

function TDefaultBox.Get: T;
begin
  Result := fvalue;
end;

procedure TDefaultBox.Clear;
begin
  fvalue := Default(T);
end;

end.
