unit operator_money_delphi;
{$mode delphi}

interface

type
  // The operators by their names, as mode delphi writes them.
  TCents = record
    value: Int64;
    class operator Implicit(v: Int64): TCents;
    class operator Explicit(const c: TCents): Double;
    class operator Add(const a, b: TCents): TCents;
    class operator LessThan(const a, b: TCents): Boolean;
    class operator GreaterThan(const a, b: TCents): Boolean;
    class operator LessThanOrEqual(const a, b: TCents): Boolean;
    class operator GreaterThanOrEqual(const a, b: TCents): Boolean;
    class operator Equal(const a, b: TCents): Boolean;
    class operator NotEqual(const a, b: TCents): Boolean;
  end;

function CompareCents(const a, b: TCents): string;

implementation

class operator TCents.Implicit(v: Int64): TCents;
begin
  Result.value := v;
end;

class operator TCents.Explicit(const c: TCents): Double;
begin
  Result := c.value / 100;
end;

class operator TCents.Add(const a, b: TCents): TCents;
begin
  Result.value := a.value + b.value;
end;

class operator TCents.LessThan(const a, b: TCents): Boolean;
begin
  Result := a.value < b.value;
end;

class operator TCents.GreaterThan(const a, b: TCents): Boolean;
begin
  Result := a.value > b.value;
end;

class operator TCents.LessThanOrEqual(const a, b: TCents): Boolean;
begin
  Result := a.value <= b.value;
end;

class operator TCents.GreaterThanOrEqual(const a, b: TCents): Boolean;
begin
  Result := a.value >= b.value;
end;

class operator TCents.Equal(const a, b: TCents): Boolean;
begin
  Result := a.value = b.value;
end;

class operator TCents.NotEqual(const a, b: TCents): Boolean;
begin
  Result := a.value <> b.value;
end;

function Mark(b: Boolean): Char;
begin
  if b then Result := 'y' else Result := 'n';
end;

function CompareCents(const a, b: TCents): string;
begin
  Result := Mark(a < b) + Mark(a > b) + Mark(a <= b) + Mark(a >= b) + Mark(a = b) + Mark(a <> b);
end;

end.
