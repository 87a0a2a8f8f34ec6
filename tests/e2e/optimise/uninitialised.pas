// Reads before writes found by following the routine's paths: each read
// reported once at its position, var arguments as hints, out arguments
// and method calls of records and plain objects as writes, a class
// instance used through a method as a read, the result of a function that
// never sets it at the function's end (the managed kind with its own
// message, none for a constructor), and never a typed constant or an
// external variable.  The front end's own checks give way to these under
// the data-flow switch, so the read in the else branch, which they miss,
// is found only there.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Cn -OoDFA -vwnh -FE%t -FU%t %s 2>&1 | FileCheck %s --implicit-check-not=Warning: --implicit-check-not=Hint:
// RUN: %rtl_qxc -Cn -vwnh -FE%t -FU%t %s 2>&1 | FileCheck %s --check-prefix=FRONT
program uninitialised;
{$mode objkzr}
{$modeswitch advancedrecords}

type
  TRec = record
    a: Integer;
    procedure Init;
  end;
  TObj = object
    a: Integer;
    procedure Init;
  end;
  TCls = class
    a: Integer;
    constructor Create;
    procedure Init;
  end;

procedure TRec.Init; begin a := 1 end;
procedure TObj.Init; begin a := 1 end;
constructor TCls.Create; begin end;
procedure TCls.Init; begin a := 1 end;

procedure SetIt(var v: Integer); begin v := 1 end;
procedure GetIt(out v: Integer); begin v := 1 end;

const
  typed: Integer = 3;

var
  ext: Integer; external name 'ext_var';

function ElseRead(c: Boolean): Integer;
var x: Integer;
begin
  if c then
    x := 1
  else
    x := x + 1;
// CHECK: uninitialised.pas([[@LINE-1]],10) Warning: Local variable "x" does not seem to be initialized
// FRONT-NOT: ([[@LINE-2]],10)
  Result := x;
end;

function TwoPaths(c: Boolean): Integer;
var y: Integer;
begin
  if c then Result := 1 else Result := 2;
  Result := Result + y + y;
// CHECK: uninitialised.pas([[@LINE-1]],22) Warning: Local variable "y" does not seem to be initialized
// CHECK-NOT: ([[@LINE-2]],26)
end;

procedure Arguments;
var v, o: Integer;
begin
  SetIt(v);
// CHECK: uninitialised.pas([[@LINE-1]],10) Hint: Local variable "v" does not seem to be initialized
  GetIt(o);
  if o = v then SetIt(o);
end;

procedure Methods;
var r: TRec; ob: TObj; cl: TCls;
begin
  r.Init;
  ob.Init;
  cl.Init;
// CHECK: uninitialised.pas([[@LINE-1]],3) Warning: Local variable "cl" does not seem to be initialized
  if r.a = ob.a then cl := TCls.Create;
end;

function NoResult: Integer;
begin
end;
// CHECK: uninitialised.pas([[@LINE-1]],1) Warning: Function result variable does not seem to be initialized

function NoManagedResult: AnsiString;
begin
end;
// CHECK: uninitialised.pas([[@LINE-1]],1) Warning: function result variable of a managed type does not seem to be initialized

function ResultOnOnePath(c: Boolean): Integer;
begin
  if c then Result := 1;
end;
// CHECK: uninitialised.pas([[@LINE-1]],1) Warning: Function result variable does not seem to be initialized

function ResultByExit(c: Boolean): Integer;
begin
  if c then exit(1);
  exit(2);
end;

procedure Constants;
var z: Integer;
begin
  z := typed + ext;
  if z = 0 then z := 1;
end;

begin
  ElseRead(true);
  TwoPaths(true);
  Arguments;
  Methods;
  NoResult;
  NoManagedResult;
  ResultOnOnePath(true);
  ResultByExit(true);
  Constants;
end.
