// Indexed properties: the index is an integer constant, and the accessors
// may take it as any integer type that holds it (the native one, narrower
// and wider ones, signed and unsigned), reading and writing, in modes
// objkzr and delphi; an enumeration index needs its own type.  An index
// that the accessor's type cannot hold finds no accessor.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./indexed_properties > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -FE%t -FU%t -Mdelphi %s
// RUN: %run ./indexed_properties > out 2> err
// RUN: FileCheck %s < out
// RUN: not %rtl_qxc -FE%t -FU%t -dNOFIT %s > errors
// RUN: FileCheck --check-prefix=NOFIT %s < errors
program indexed_properties;
{$ifndef KZR_DELPHI}
{$mode objkzr}
{$endif}

type
  TSide = (sNorth, sEast, sSouth, sWest);

  TShape = class
  private
    FSides: array[0..3] of LongInt;
    FLog: ShortString;
    function GetSide(AIndex: Integer): Integer;
    procedure SetSide(AIndex: Integer; AValue: Integer);
    function GetWide(AIndex: Int64): Int64;
    procedure SetWide(AIndex: Int64; const AValue: Int64);
    function GetByte(AIndex: Byte): Word;
    procedure SetByte(AIndex: Byte; AValue: Word);
    function GetSmall(AIndex: SmallInt): LongInt;
    function GetCard(AIndex: Cardinal): Cardinal;
    function GetQ(AIndex: QWord): QWord;
    function GetNamed(AIndex: TSide): ShortString;
{$ifdef NOFIT}
    function GetShort(AIndex: ShortInt): Integer;
{$endif}
  public
    property Width: Integer index 0 read GetSide write SetSide;
    property Height: Integer index 1 read GetSide write SetSide;
    property Far: Int64 index -7 read GetWide write SetWide;
    property Tiny: Word index 255 read GetByte write SetByte;
    property Low: LongInt index -32768 read GetSmall;
    property Top: Cardinal index 2147483647 read GetCard;
    property Q: QWord index 12 read GetQ;
    property East: ShortString index sEast read GetNamed;
{$ifdef NOFIT}
    // NOFIT: indexed_properties.pas([[#@LINE+1]],52) Error: Illegal symbol for property access
    property Short: Integer index 128 read GetShort;
{$endif}
    property Log: ShortString read FLog;
  end;

function TShape.GetSide(AIndex: Integer): Integer;
begin
  Result := FSides[AIndex];
end;

procedure TShape.SetSide(AIndex: Integer; AValue: Integer);
begin
  FSides[AIndex] := AValue;
end;

function TShape.GetWide(AIndex: Int64): Int64;
begin
  Result := AIndex * 1000000000000;
end;

procedure TShape.SetWide(AIndex: Int64; const AValue: Int64);
var
  t: ShortString;
begin
  Str(AIndex + AValue, t);
  FLog := FLog + 'wide ' + t + ' ';
end;

function TShape.GetByte(AIndex: Byte): Word;
begin
  Result := AIndex * 2;
end;

procedure TShape.SetByte(AIndex: Byte; AValue: Word);
var
  t: ShortString;
begin
  Str(AIndex + AValue, t);
  FLog := FLog + 'byte ' + t;
end;

function TShape.GetSmall(AIndex: SmallInt): LongInt;
begin
  Result := AIndex - 1;
end;

function TShape.GetCard(AIndex: Cardinal): Cardinal;
begin
  Result := AIndex + 2;
end;

function TShape.GetQ(AIndex: QWord): QWord;
begin
  Result := AIndex shl 40;
end;

function TShape.GetNamed(AIndex: TSide): ShortString;
begin
  if AIndex = sEast then Result := 'east' else Result := 'other';
end;

{$ifdef NOFIT}
function TShape.GetShort(AIndex: ShortInt): Integer;
begin
  Result := AIndex;
end;
{$endif}

var
  s: TShape;
begin
  s := TShape.Create;
  s.Width := 3;
  s.Height := 4;
  // CHECK: 3 4 12
  writeln(s.Width, ' ', s.Height, ' ', s.Width * s.Height);
  // CHECK-NEXT: -7000000000000 510 -32769 2147483649 13194139533312 east
  writeln(s.Far, ' ', s.Tiny, ' ', s.Low, ' ', s.Top, ' ', s.Q, ' ', s.East);
  s.Far := 10;
  s.Tiny := 1;
  // CHECK-NEXT: wide 3 byte 256
  writeln(s.Log);
  s.Free;
end.
