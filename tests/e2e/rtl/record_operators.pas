// The management operators of a record run where the library initialises,
// counts, copies and finalises it: a local (Initialize and Finalize), an
// assignment (Copy alone), a value parameter (a plain copy, then AddRef,
// and Finalize at the end), a field of a record, of a class instance
// (Initialize at construction, Finalize when it is freed) and the
// elements of a dynamic array and of a static array; two locals are
// finalised once each when an exception leaves their routine between
// them; a global of the program is finalised after the main block.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./record_operators | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./record_operators | FileCheck --match-full-lines %s
program record_operators;
{$mode objkzr}
{$modeswitch advancedrecords}

type
  TCounted = record
    id: LongInt;
    class operator Initialize(var r: TCounted);
    class operator Finalize(var r: TCounted);
    class operator AddRef(var r: TCounted);
    class operator Copy(constref src: TCounted; var dst: TCounted);
  end;
  THolder = record
    c: TCounted;
    s: AnsiString;
  end;
  TBox = class
    h: THolder;
  end;
  TCounteds = array of TCounted;
  TLast = record
    text: AnsiString;
    class operator Finalize(var r: TLast);
  end;

var
  log: AnsiString;
  live: LongInt;
  last: TLast;

class operator TLast.Finalize(var r: TLast);
begin
  writeln('finalised ', r.text);
end;

class operator TCounted.Initialize(var r: TCounted);
begin
  r.id := 7;
  live := live + 1;
  log := log + 'I';
end;

class operator TCounted.Finalize(var r: TCounted);
begin
  live := live - 1;
  log := log + 'F';
end;

class operator TCounted.AddRef(var r: TCounted);
begin
  live := live + 1;
  log := log + 'A';
end;

class operator TCounted.Copy(constref src: TCounted; var dst: TCounted);
begin
  dst.id := src.id + 100;
  log := log + 'C';
end;

procedure by_value(c: TCounted);
begin
  log := log + '(' + chr(48 + c.id) + ')';
end;

procedure locals;
var
  a, b: TCounted;
  h: THolder;
begin
  log := log + '<';
  a.id := 5;
  b := a;
  log := log + '[' + chr(48 + b.id - 100) + ']';
  by_value(a);
  h.c := a;
  log := log + '>';
end;

procedure raising(stop: Boolean);
var
  first: TCounted;
  middle: AnsiString;
  second: TCounted;
begin
  first.id := 1;
  middle := log + '-';
  if stop then
    raise TObject.Create;
  second.id := 2;
end;

procedure containers;
var
  box: TBox;
  list: TCounteds;
  fixed: array[0..1] of TCounted;
begin
  log := log + '<';
  box := TBox.Create;
  log := log + chr(48 + box.h.c.id);
  box.Free;
  log := log + '|' + chr(48 + fixed[1].id) + '|';
  setlength(list, 3);
  list := nil;
  log := log + '>';
end;

begin
  locals;
  writeln(log, ' ', live);
// CHECK: III<C[5]A(5)FC>FFF 0
  log := '';
  containers;
  writeln(log, ' ', live);
// CHECK-NEXT: II<I7F|7|IIIFFF>FF 0
  log := '';
  try
    raising(true);
  except
    log := log + '!';
  end;
  writeln(log, ' ', live);
// CHECK-NEXT: IIFF! 0
  last.text := 'the global';
  writeln('end of the main block');
// CHECK-NEXT: end of the main block
// CHECK-NEXT: finalised the global
end.
