// Old-style object constructors that fail: New gives nil and the instance
// it allocated is free again (the next block of its size is the same one),
// a constructor called on a variable answers false and frees nothing, and
// one that does not fail answers true, with or without a table.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./object_fail > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
program object_fail;
{$mode objkzr}

var
  last_self: Pointer;

type
  PPlain = ^TPlain;
  TPlain = object
    a, b: LongInt;
    constructor Init(ok: Boolean);
  end;

  PVirt = ^TVirt;
  TVirt = object
    n: LongInt;
    constructor Init(ok: Boolean; v: LongInt);
    function Value: LongInt; virtual;
    destructor Done; virtual;
  end;

  PMore = ^TMore;
  TMore = object(TVirt)
    extra: Int64;
    constructor Init(ok: Boolean; v: LongInt);
    function Value: LongInt; virtual;
  end;

constructor TPlain.Init(ok: Boolean);
begin
  last_self := @self;
  a := 1;
  if not ok then
    fail;
  b := 2
end;

constructor TVirt.Init(ok: Boolean; v: LongInt);
begin
  last_self := @self;
  if not ok then
    fail;
  n := v
end;

function TVirt.Value: LongInt;
begin
  Result := n
end;

destructor TVirt.Done;
begin
end;

constructor TMore.Init(ok: Boolean; v: LongInt);
begin
  if not inherited Init(ok, v) then
    fail;
  extra := 5
end;

function TMore.Value: LongInt;
begin
  Result := n * 10 + extra
end;

var
  pp: PPlain;
  pv: PVirt;
  pm: PMore;
  q: Pointer;
  plain: TPlain;
  virt: TVirt;
begin
  // CHECK: plain nil TRUE reused TRUE
  new(pp, Init(false));
  q := GetMem(SizeOf(TPlain));
  writeln('plain nil ', pp = nil, ' reused ', q = last_self);
  FreeMem(q);

  // CHECK-NEXT: plain ok 1 2
  new(pp, Init(true));
  writeln('plain ok ', pp^.a, ' ', pp^.b);
  dispose(pp);

  // CHECK-NEXT: virt nil TRUE reused TRUE
  pv := new(PVirt, Init(false, 7));
  q := GetMem(SizeOf(TVirt));
  writeln('virt nil ', pv = nil, ' reused ', q = last_self);
  FreeMem(q);

  // CHECK-NEXT: virt ok 7
  pv := new(PVirt, Init(true, 7));
  writeln('virt ok ', pv^.Value);
  dispose(pv, Done);

  // A failure in the inherited constructor fails the derived one.
  // CHECK-NEXT: more nil TRUE reused TRUE
  new(pm, Init(false, 3));
  q := GetMem(SizeOf(TMore));
  writeln('more nil ', pm = nil, ' reused ', q = last_self);
  FreeMem(q);

  // CHECK-NEXT: more ok 35
  new(pm, Init(true, 3));
  writeln('more ok ', pm^.Value);
  dispose(pm, Done);

  // On a variable the constructor answers; nothing is freed.
  // CHECK-NEXT: variable FALSE TRUE 1
  writeln('variable ', plain.Init(false), ' ', plain.Init(true), ' ', plain.a);
  // CHECK-NEXT: virtual variable FALSE TRUE 9
  writeln('virtual variable ', virt.Init(false, 9), ' ', virt.Init(true, 9), ' ', virt.Value);
  // CHECK-NEXT: end
  writeln('end')
end.
