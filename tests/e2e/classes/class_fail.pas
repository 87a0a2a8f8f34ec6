// Class constructors that fail: the constructor answers nil, the instance
// it made is released through FreeInstance once and the destructor does not
// run; one that does not fail gives its instance, and a derived constructor
// that fails after the inherited one ran releases its instance once too.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./class_fail > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
program class_fail;
{$mode objkzr}

var
  freed, destroyed: LongInt;

type
  TThing = class
    n: LongInt;
    constructor Create(ok: Boolean; v: LongInt);
    destructor Destroy; override;
    procedure FreeInstance; override;
  end;

  TMore = class(TThing)
    extra: LongInt;
    constructor Create(ok: Boolean; v: LongInt);
  end;

constructor TThing.Create(ok: Boolean; v: LongInt);
begin
  if not ok then
    fail;
  n := v
end;

destructor TThing.Destroy;
begin
  Inc(destroyed);
  inherited Destroy
end;

procedure TThing.FreeInstance;
begin
  Inc(freed);
  inherited FreeInstance
end;

constructor TMore.Create(ok: Boolean; v: LongInt);
begin
  inherited Create(ok, v);
  if n = 0 then
    fail;
  extra := 5
end;

var
  t: TThing;
  m: TMore;
begin
  // CHECK: thing nil TRUE freed 1 destroyed 0
  t := TThing.Create(false, 7);
  writeln('thing nil ', t = nil, ' freed ', freed, ' destroyed ', destroyed);

  // CHECK-NEXT: thing ok 7 freed 1
  t := TThing.Create(true, 7);
  writeln('thing ok ', t.n, ' freed ', freed);
  t.Free;
  // CHECK-NEXT: after free 2 destroyed 1
  writeln('after free ', freed, ' destroyed ', destroyed);

  // CHECK-NEXT: more nil TRUE freed 3 destroyed 1
  m := TMore.Create(true, 0);
  writeln('more nil ', m = nil, ' freed ', freed, ' destroyed ', destroyed);

  // CHECK-NEXT: more ok 3 5
  m := TMore.Create(true, 3);
  writeln('more ok ', m.n, ' ', m.extra);
  m.Free;
  // CHECK-NEXT: end 4 2
  writeln('end ', freed, ' ', destroyed)
end.
