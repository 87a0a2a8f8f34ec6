// Strict private members are visible to the methods of their class only,
// strict protected ones also to the methods of descendants, in this
// module and in another; in modes delphi and objkzr, in programs and
// units.  Everywhere else, in the same module too, they are not found.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t %{inputs}/strict_unit.pas
// RUN: %rtl_qxc -Fu%t -FE%t -FU%t %s
// RUN: %run ./strict_visibility > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: not %rtl_qxc -Fu%t -FE%t -FU%t -dOUTSIDE %s > errors
// RUN: FileCheck --check-prefix=OUTSIDE %s < errors
program strict_visibility;
{$mode objkzr}
uses strict_unit;

type
  TNamed = class(TReg)
  public
    procedure Rename(const s: ShortString);
    function Describe: ShortString;
  end;

  TPair = class
  strict private
    FLeft, FRight: Integer;
    class var FMade: Integer;
  strict protected
    procedure Swap;
  public
    constructor Create(l, r: Integer);
    function Sum: Integer;
    class function Made: Integer;
  end;

  TOrdered = class(TPair)
  public
    procedure Order;
  end;

  TStranger = class
    procedure Peek(p: TPair);
  end;

procedure TNamed.Rename(const s: ShortString);
begin
  FName := s;
end;

function TNamed.Describe: ShortString;
var
  t: ShortString;
begin
  Str(Twice, t);
  Result := FName + ' ' + t;
end;

constructor TPair.Create(l, r: Integer);
begin
  inherited Create;
  FLeft := l;
  FRight := r;
  Inc(FMade);
end;

procedure TPair.Swap;
var
  t: Integer;
begin
  t := FLeft;
  FLeft := FRight;
  FRight := t;
  writeln('swapped ', FLeft, ' ', FRight);
end;

function TPair.Sum: Integer;
begin
  Result := FLeft + FRight;
end;

class function TPair.Made: Integer;
begin
  Result := FMade;
end;

procedure TOrdered.Order;
begin
  Swap;
end;

procedure TStranger.Peek(p: TPair);
begin
{$ifdef OUTSIDE}
  // OUTSIDE: strict_visibility.pas([[#@LINE+1]],5) Error: identifier idents no member "FLeft"
  p.FLeft := 1;
  // OUTSIDE: strict_visibility.pas([[#@LINE+1]],5) Error: identifier idents no member "Swap"
  p.Swap;
{$endif}
  writeln('peek ', p.Sum);
end;

var
  n: TNamed;
  o: TOrdered;
  s: TStranger;
begin
  n := TNamed.Create;
  n.Bump;
  n.Bump;
  n.Rename('reg');
  // CHECK: 4 reg 8
  writeln(n.Count, ' ', n.Describe);
  o := TOrdered.Create(1, 2);
  // CHECK-NEXT: swapped 2 1
  o.Order;
  s := TStranger.Create;
  // CHECK-NEXT: peek 3
  s.Peek(o);
  // CHECK-NEXT: made 1
  writeln('made ', TPair.Made);
{$ifdef OUTSIDE}
  // OUTSIDE: strict_visibility.pas([[#@LINE+1]],5) Error: identifier idents no member "FCount"
  n.FCount := 0;
  // OUTSIDE: strict_visibility.pas([[#@LINE+1]],5) Error: identifier idents no member "FName"
  n.FName := '';
  // OUTSIDE: strict_visibility.pas([[#@LINE+1]],17) Error: identifier idents no member "FMade"
  writeln(TPair.FMade);
{$endif}
end.
