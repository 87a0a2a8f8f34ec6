// A class constructor that raises destroys its instance before the
// exception goes on: the destructor runs once (BeforeDestruction is left
// out, as the instance never was complete), the instance's managed fields
// and memory are released, and the caller's handler sees the exception.
// An inherited constructor that raises leaves the destruction to the
// constructor that made the instance; an exception in AfterConstruction
// destroys the complete instance with BeforeDestruction.  Old-style objects
// with a destructor undo a raising constructor the same way.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./raising_constructors | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./raising_constructors | FileCheck --match-full-lines %s
program raising_constructors;
{$mode objkzr}

type
  EStop = class
    where: AnsiString;
    constructor Create(const at: AnsiString);
  end;

  TThing = class
    name: AnsiString;
    late: Boolean;
    constructor Create(const aname: AnsiString; stop: Boolean);
    destructor Destroy; override;
    procedure AfterConstruction; override;
    procedure BeforeDestruction; override;
  end;

  TDerived = class(TThing)
    extra: AnsiString;
    constructor Create(stop_inner, stop_outer: Boolean);
  end;

  TOld = object
    name: AnsiString;
    constructor Init(stop: Boolean);
    destructor Done; virtual;
  end;
  POld = ^TOld;

var
  quiet: Boolean;

procedure say(const s: AnsiString);
begin
  if not quiet then
    writeln(s);
end;

constructor EStop.Create(const at: AnsiString);
begin
  where := at;
end;

constructor TThing.Create(const aname: AnsiString; stop: Boolean);
begin
  name := aname + '!';
  if stop then
    raise EStop.Create('constructor of ' + aname);
  say('made ' + name);
end;

destructor TThing.Destroy;
begin
  say('destroy ' + name);
  inherited Destroy;
end;

procedure TThing.AfterConstruction;
begin
  say('after construction ' + name);
  if late then
    raise EStop.Create('after construction');
end;

procedure TThing.BeforeDestruction;
begin
  say('before destruction ' + name);
end;

constructor TDerived.Create(stop_inner, stop_outer: Boolean);
begin
  extra := 'extra';
  inherited Create('derived', stop_inner);
  late := stop_outer;
end;

constructor TOld.Init(stop: Boolean);
begin
  name := 'old';
  if stop then
    raise EStop.Create('old constructor');
end;

destructor TOld.Done;
begin
  say('done ' + name);
end;

procedure try_make(const aname: AnsiString; stop: Boolean);
var
  t: TThing;
begin
  t := nil;
  try
    t := TThing.Create(aname, stop);
    t.Free;
  except
    on e: EStop do
      say('caught ' + e.where + ', t still nil: ' + chr(48 + Ord(t = nil)));
  end;
end;

procedure try_derived(stop_inner, stop_outer: Boolean);
begin
  try
    TDerived.Create(stop_inner, stop_outer).Free;
  except
    on e: EStop do
      say('caught ' + e.where);
  end;
end;

procedure try_old;
var
  p: POld;
begin
  try
    new(p, Init(true));
  except
    on e: EStop do
      say('caught ' + e.where);
  end;
end;

procedure all;
begin
  try_make('plain', false);
  try_make('failing', true);
  try_derived(true, false);
  try_derived(false, true);
  try_old;
end;

var
  i: LongInt;
  before, after: THeapStatus;
begin
  all;
// CHECK: made plain!
// CHECK-NEXT: after construction plain!
// CHECK-NEXT: before destruction plain!
// CHECK-NEXT: destroy plain!
// CHECK-NEXT: destroy failing!
// CHECK-NEXT: caught constructor of failing, t still nil: 1
// CHECK-NEXT: destroy derived!
// CHECK-NEXT: caught constructor of derived
// CHECK-NEXT: made derived!
// CHECK-NEXT: after construction derived!
// CHECK-NEXT: before destruction derived!
// CHECK-NEXT: destroy derived!
// CHECK-NEXT: caught after construction
// CHECK-NEXT: done old
// CHECK-NEXT: caught old constructor
  quiet := true;
  before := GetHeapStatus;
  for i := 1 to 1000 do
    all;
  after := GetHeapStatus;
  writeln(after.UsedBlocks - before.UsedBlocks, ' ', after.UsedBytes - before.UsedBytes);
// CHECK-NEXT: 0 0
end.
