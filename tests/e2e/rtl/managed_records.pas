// A record holding ansi strings (directly and in a static array) as a
// local, a global, a field of a record, of an object and of a class, an
// array element, a value and a var parameter, a function result and the
// target of New: every copy shares the strings and counts the reference,
// a change of a copy leaves the original, and every value is finalised
// once, also when an exception leaves its routine between two managed
// locals.  100,000 rounds leave the heap as they found it.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./managed_records | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./managed_records | FileCheck --match-full-lines %s
program managed_records;
{$mode objkzr}

type
  TNamed = record
    name: AnsiString;
    n: LongInt;
    tags: array[0..1] of AnsiString;
  end;
  PNamed = ^TNamed;
  TOuter = record
    first: LongInt;
    inner: TNamed;
    last: AnsiString;
  end;
  TPair = array[0..2] of TNamed;
  THolder = class
    item: TNamed;
    note: AnsiString;
  end;
  TOld = object
    item: TNamed;
    constructor Init(const s: AnsiString);
    destructor Done;
  end;
  EStop = class
  end;

var
  g: TNamed;
  gouter: TOuter;
  gpair: TPair;

constructor TOld.Init(const s: AnsiString);
begin
  item.name := s;
end;

destructor TOld.Done;
begin
end;

{$I refs.inc}

// A string of its own, counted from 1.
function fresh(const s: AnsiString): AnsiString;
begin
  result := s + '!';
end;

procedure take_value(r: TNamed; const expected: AnsiString);
begin
  // The copy counts: the caller's string and this one.
  if refs(r.name) < 2 then writeln('value copy not counted');
  r.name := r.name + '+';
  r.tags[1] := 'changed';
  if r.name <> expected + '+' then writeln('value copy wrong');
end;

procedure fill(var r: TNamed; const s: AnsiString);
begin
  r.name := fresh(s);
  r.n := length(s);
  r.tags[0] := r.name;
  r.tags[1] := fresh(r.name);
end;

function made(const s: AnsiString): TNamed;
begin
  result.name := fresh(s);
  result.n := 7;
  result.tags[0] := result.name;
  result.tags[1] := '';
end;

// An exception between two managed locals: both are finalised once, the
// second never having been given a value.
procedure fails(const s: AnsiString);
var
  a: TNamed;
  b: AnsiString;
  c: TNamed;
begin
  a.name := fresh(s);
  b := fresh(s);
  if length(s) > 0 then
    raise EStop.Create;
  c.name := fresh(s);
end;

procedure round(const s: AnsiString);
var
  l: TNamed;
  p: PNamed;
  pair: TPair;
  o: TOuter;
  h: THolder;
  old: TOld;
  pold: ^TOld;
begin
  fill(g, s);
  l := g;
  take_value(l, g.name);
  l := made(l.name);
  new(p);
  p^ := l;
  pair[1] := p^;
  gpair[2] := pair[1];
  dispose(p);
  o.inner := l;
  o.last := l.tags[0];
  gouter := o;
  h := THolder.Create;
  h.item := gouter.inner;
  h.note := fresh(h.item.name);
  h.Free;
  old.Init(fresh(s));
  old.item.tags[0] := old.item.name;
  new(pold, Init(fresh(s)));
  dispose(pold, Done);
  try
    fails(s);
  except
    on EStop do ;
  end;
end;

var
  i: LongInt;
  before, after: THeapStatus;
  k: TNamed;
begin
  round('abc');
  writeln(g.name, ' ', g.n, ' ', g.tags[0], ' ', g.tags[1]);
// CHECK: abc! 3 abc! abc!!
  // g.name is in g.tags[0] too; the string of made is in the name and
  // the first tag of gouter.inner and gpair[2], and in gouter.last.
  writeln(refs(g.name), ' ', refs(g.tags[1]), ' ', refs(gouter.inner.name), ' ', refs(gouter.last));
// CHECK-NEXT: 2 1 5 5
  writeln(gouter.inner.name, ' ', gouter.inner.n, ' ', gpair[2].name, ' ', gpair[2].tags[1] = '');
// CHECK-NEXT: abc!! 7 abc!! TRUE
  k := gpair[2];
  k.tags[0] := 'other';
  writeln(k.tags[0], ' ', gpair[2].tags[0], ' ', refs(k.name));
// CHECK-NEXT: other abc!! 6
  Finalize(k);
  writeln(k.name = '', ' ', refs(gpair[2].name));
// CHECK-NEXT: TRUE 5
  before := GetHeapStatus;
  for i := 1 to 100000 do
    round('abc');
  after := GetHeapStatus;
  writeln(after.UsedBlocks - before.UsedBlocks, ' ', after.UsedBytes - before.UsedBytes);
// CHECK-NEXT: 0 0
end.
