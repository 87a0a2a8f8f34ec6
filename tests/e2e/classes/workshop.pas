// A small workshop in mode delphi, as such programs are written: a class
// hierarchy with strict private and strict protected sections, class
// constructors and destructors filling class variables, indexed
// properties, generic containers nested in one another and created in
// expressions, array operators, virtual methods and Random with a fixed
// seed; it prints the same on every processor and level.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./workshop > out 2> err
// RUN: FileCheck --match-full-lines %s < out
// RUN: count 0 < err
// CHECK:P-101 part 30 6x5
// CHECK-NEXT:P-102 frame 28 8x8
// CHECK-NEXT:P-103 frame 44 6x9
// CHECK-NEXT:P-104 part 6 2x3
// CHECK-NEXT:P-105 frame 40 5x9
// CHECK-NEXT:P-106 frame 18 5x6
// CHECK-NEXT:made 106 total 166
// CHECK-NEXT:north: 8 3 0
// CHECK-NEXT:south: 0 8 1 7
// CHECK-NEXT:rolls 9 7 -1 201035
// CHECK-NEXT:inner 2 of 102
// CHECK-NEXT:parts made: 6
// CHECK-EMPTY:
program workshop;
{$mode delphi}

type
  TBag<T> = class
  strict private
    FItems: array of T;
    function GetItem(AIndex: Integer): T;
  public
    procedure Add(const AItem: T);
    function Count: Integer;
    property Items[AIndex: Integer]: T read GetItem; default;
  end;

  TPair<K, V> = class
  public
    Key: K;
    Value: V;
    constructor Create(const AKey: K; const AValue: V);
  end;

  TPart = class
  strict private
    FSerial: Integer;
    class var FMade: Integer;
    class var FPrefix: string;
  strict protected
    FSides: array[0..3] of Integer;
    function GetSide(AIndex: Integer): Integer;
    procedure SetSide(AIndex: Integer; AValue: Integer);
    function Describe: string; virtual;
  public
    class constructor Create;
    class destructor Destroy;
    constructor Create(AWidth, AHeight: Integer);
    function Area: Integer; virtual;
    function Text: string;
    property Width: Integer index 0 read GetSide write SetSide;
    property Height: Integer index 1 read GetSide write SetSide;
    property Serial: Integer read FSerial;
    class property Made: Integer read FMade;
  end;

  TFrame = class(TPart)
  strict private
    FBorder: Byte;
    function GetBorder(AIndex: Byte): Integer;
  strict protected
    function Describe: string; override;
  public
    constructor Create(AWidth, AHeight: Integer; ABorder: Byte);
    function Area: Integer; override;
    property Inner: Integer index 2 read GetBorder;
  end;

function TBag<T>.GetItem(AIndex: Integer): T;
begin
  Result := FItems[AIndex];
end;

procedure TBag<T>.Add(const AItem: T);
begin
  FItems := FItems + [AItem];
end;

function TBag<T>.Count: Integer;
begin
  Result := Length(FItems);
end;

constructor TPair<K, V>.Create(const AKey: K; const AValue: V);
begin
  inherited Create;
  Key := AKey;
  Value := AValue;
end;

class constructor TPart.Create;
begin
  FPrefix := 'P-';
  FMade := 100;
end;

class destructor TPart.Destroy;
begin
  writeln('parts made: ', FMade - 100);
end;

constructor TPart.Create(AWidth, AHeight: Integer);
begin
  inherited Create;
  Inc(FMade);
  FSerial := FMade;
  Width := AWidth;
  Height := AHeight;
end;

function TPart.GetSide(AIndex: Integer): Integer;
begin
  Result := FSides[AIndex];
end;

procedure TPart.SetSide(AIndex: Integer; AValue: Integer);
begin
  FSides[AIndex] := AValue;
end;

function TPart.Describe: string;
begin
  Result := 'part';
end;

function TPart.Area: Integer;
begin
  Result := Width * Height;
end;

function TPart.Text: string;
var
  n, a: string;
begin
  Str(FSerial, n);
  Str(Area, a);
  Result := FPrefix + n + ' ' + Describe + ' ' + a;
end;

constructor TFrame.Create(AWidth, AHeight: Integer; ABorder: Byte);
begin
  inherited Create(AWidth, AHeight);
  FBorder := ABorder;
  FSides[2] := ABorder;
end;

function TFrame.GetBorder(AIndex: Byte): Integer;
begin
  Result := FSides[AIndex] * 2;
end;

function TFrame.Describe: string;
begin
  Result := 'frame';
end;

function TFrame.Area: Integer;
begin
  Result := inherited Area - (Width - 2 * FBorder) * (Height - 2 * FBorder);
end;

var
  parts: TBag<TPart>;
  board: TBag<TPair<string, TBag<Integer>>>;
  rolls: array of Integer;
  i, total: Integer;
  p: TPart;
  line: string;

begin
  RandSeed := 1234;
  parts := TBag<TPart>.Create;
  for i := 1 to 6 do
    if Random(2) = 0 then
      parts.Add(TPart.Create(1 + Random(9), 1 + Random(9)))
    else
      parts.Add(TFrame.Create(5 + Random(5), 5 + Random(5), 1 + Random(2)));
  total := 0;
  for i := 0 to parts.Count - 1 do
  begin
    p := parts[i];
    writeln(p.Text, ' ', p.Width, 'x', p.Height);
    total := total + p.Area;
  end;
  writeln('made ', TPart.Made, ' total ', total);
  board := TBag<TPair<string, TBag<Integer>>>.Create;
  board.Add(TPair<string, TBag<Integer>>.Create('north', TBag<Integer>.Create));
  board.Add(TPair<string, TBag<Integer>>.Create('south', TBag<Integer>.Create));
  for i := 1 to 7 do
    board[i mod 2].Value.Add(Random(100));
  rolls := [];
  for i := 0 to board.Count - 1 do
  begin
    line := board[i].Key + ':';
    for total := 0 to board[i].Value.Count - 1 do
    begin
      rolls := rolls + [board[i].Value[total]];
      line := line + ' ' + Chr(Ord('0') + board[i].Value[total] mod 10);
    end;
    writeln(line);
  end;
  rolls := [Length(rolls)] + rolls + [-1];
  total := 0;
  for i := 0 to High(rolls) do total := total * 3 + rolls[i];
  writeln('rolls ', Length(rolls), ' ', rolls[0], ' ', rolls[High(rolls)], ' ', total);
  if parts[0] is TFrame then writeln('first inner ', TFrame(parts[0]).Inner);
  for i := 0 to parts.Count - 1 do
    if parts[i] is TFrame then
    begin
      writeln('inner ', TFrame(parts[i]).Inner, ' of ', parts[i].Serial);
      Break;
    end;
  for i := 0 to parts.Count - 1 do parts[i].Free;
  parts.Free;
end.
