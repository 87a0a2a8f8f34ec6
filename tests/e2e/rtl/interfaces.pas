// Reference-counted interfaces, their counts observed through a destructor
// that prints: an instance goes exactly when its last reference goes, from
// a variable, a parameter, a record, an array or a class field, also when
// an exception leaves the routine that holds it; a function's result that
// lands in a hidden temporary lives until the routine ends.  References
// made and dropped in a constructor leave the instance alive.  Casts with
// as, is and Supports go through QueryInterface, also to delegated
// interfaces; a failed as is run-time error 219, freeing an instance that
// interfaces still refer to is run-time error 204.  Many rounds of all of
// it leave the heap as they found it.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./interfaces | FileCheck --match-full-lines %s
// RUN: %run ./interfaces as 2> err; test $? -eq 219
// RUN: FileCheck --check-prefix=AS %s < err
// RUN: %run ./interfaces free 2> err; test $? -eq 204
// RUN: FileCheck --check-prefix=FREE %s < err
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./interfaces | FileCheck --match-full-lines %s
// RUN: %run ./interfaces as 2> err; test $? -eq 219
// RUN: %run ./interfaces free 2> err; test $? -eq 204
// AS: Runtime error 219 at ${{[0-9A-F]+}}
// FREE: Runtime error 204 at ${{[0-9A-F]+}}
program interfaces;
{$mode objkzr}

type
  IValue = interface
    ['{D397B390-E7D6-4D3E-A4AC-BE152F512510}']
    function Value: LongInt;
  end;
  INamed = interface
    ['{D9982670-43B2-4CD4-9318-AFCFB7DD1484}']
    function Name: ShortString;
    function Refs: LongInt;
  end;
  IMissing = interface
    ['{58F3841A-072E-47A6-9CC3-50C0FC6AABDA}']
  end;

  { Writes its name when it goes. }
  TTracked = class(TInterfacedObject, INamed, IValue)
    fname: ShortString;
    constructor Create(const aname: ShortString);
    destructor Destroy; override;
    function Name: ShortString;
    function Refs: LongInt;
    function Value: LongInt;
  end;

  { Takes references to itself while it is constructed. }
  TSelfish = class(TTracked)
    constructor Create(const aname: ShortString);
  end;

  TOuter = class;

  { Implements IValue for the outer instance, whose count it keeps. }
  TPart = class(TObject, IValue)
    owner: TOuter;
    function QueryInterface(const iid: TGUID; out obj): HRESULT;
    function _AddRef: LongInt;
    function _Release: LongInt;
    function Value: LongInt;
  end;

  { Answers IValue through the object in a field and INamed through the
    interface a getter makes. }
  TOuter = class(TInterfacedObject, IValue, INamed)
    part: TPart;
    constructor Create;
    destructor Destroy; override;
    function GetNamed: INamed;
    property AsValue: TPart read part implements IValue;
    property AsNamed: INamed read GetNamed implements INamed;
  end;

  TPair = record
    n: LongInt;
    item: INamed;
  end;
  THolder = class
    item: INamed;
    pair: TPair;
  end;
  EStop = class
  end;

var
  { Where the checks write; nothing while the rounds run. }
  log: Text;

constructor TTracked.Create(const aname: ShortString);
begin
  fname := aname;
end;

destructor TTracked.Destroy;
begin
  writeln(log, 'destroy ', fname);
  inherited Destroy;
end;

function TTracked.Name: ShortString;
begin
  Result := fname;
end;

function TTracked.Refs: LongInt;
begin
  Result := RefCount;
end;

function TTracked.Value: LongInt;
begin
  Result := Length(fname);
end;

constructor TSelfish.Create(const aname: ShortString);
var
  me: INamed;
begin
  inherited Create(aname);
  me := self;
  writeln(log, 'inside the constructor ', me.Refs);
  me := nil;
end;

function TPart.QueryInterface(const iid: TGUID; out obj): HRESULT;
begin
  Result := IUnknown(owner).QueryInterface(iid, obj);
end;

function TPart._AddRef: LongInt;
begin
  Result := IUnknown(owner)._AddRef;
end;

function TPart._Release: LongInt;
begin
  Result := IUnknown(owner)._Release;
end;

function TPart.Value: LongInt;
begin
  Result := 5;
end;

constructor TOuter.Create;
begin
  part := TPart.Create;
  part.owner := self;
end;

destructor TOuter.Destroy;
begin
  part.Free;
  writeln(log, 'destroy outer');
  inherited Destroy;
end;

function TOuter.GetNamed: INamed;
begin
  Result := TTracked.Create('made by the getter');
end;

procedure Assignments;
var
  a, b: INamed;
begin
  a := TTracked.Create('one');
  b := a;
  writeln(log, 'two references ', a.Refs);
  a := nil;
  writeln(log, 'a gone, b has ', b.Refs);
  b := b;
  writeln(log, 'self assigned ', b.Refs);
  b := TTracked.Create('two');
  writeln(log, 'b replaced');
end;
// CHECK: two references 2
// CHECK-NEXT: a gone, b has 1
// CHECK-NEXT: self assigned 1
// CHECK-NEXT: destroy one
// CHECK-NEXT: b replaced
// CHECK-NEXT: destroy two

procedure ByValue(v: INamed);
begin
  writeln(log, 'by value ', v.Refs);
end;

procedure ByConst(const v: INamed);
begin
  writeln(log, 'by const ', v.Refs);
end;

procedure ByVar(var v: INamed);
begin
  v := TTracked.Create('var');
end;

procedure ByOut(out v: INamed);
begin
  writeln(log, 'out starts nil ', v = nil);
  v := TTracked.Create('out');
end;

procedure Parameters;
var
  a: INamed;
begin
  a := TTracked.Create('param');
  ByValue(a);
  ByConst(a);
  ByVar(a);
  writeln(log, 'after var ', a.Name, ' ', a.Refs);
  ByOut(a);
  writeln(log, 'after out ', a.Name, ' ', a.Refs);
end;
// CHECK-NEXT: by value 2
// CHECK-NEXT: by const 1
// CHECK-NEXT: destroy param
// CHECK-NEXT: after var var 1
// CHECK-NEXT: destroy var
// CHECK-NEXT: out starts nil TRUE
// CHECK-NEXT: after out out 1
// CHECK-NEXT: destroy out

function Make(const aname: ShortString): INamed;
begin
  Result := TTracked.Create(aname);
end;

procedure Results;
var
  a: INamed;
begin
  a := Make('result');
  writeln(log, 'made ', a.Refs);
  a := nil;
  writeln(log, 'released');
  writeln(log, 'temporary ', Make('temporary').Refs);
  writeln(log, 'results done');
end;
// CHECK-NEXT: made 1
// CHECK-NEXT: destroy result
// CHECK-NEXT: released
// CHECK-NEXT: temporary 1
// CHECK-NEXT: results done
// CHECK-NEXT: destroy temporary

procedure Raises(v: INamed);
var
  local: INamed;
begin
  local := TTracked.Create('local');
  writeln(log, 'raising with ', v.Refs);
  raise EStop.Create;
end;

procedure Exceptions;
var
  a: INamed;
begin
  a := TTracked.Create('kept');
  try
    Raises(a);
  except
    on EStop do writeln(log, 'caught, kept has ', a.Refs);
  end;
  a := nil;
  writeln(log, 'exceptions done');
end;
// CHECK-NEXT: raising with 2
// CHECK-NEXT: destroy local
// CHECK-NEXT: caught, kept has 1
// CHECK-NEXT: destroy kept
// CHECK-NEXT: exceptions done

procedure TakePair(p: TPair);
begin
  writeln(log, 'pair by value ', p.item.Refs);
end;

procedure Containers;
var
  p, q: TPair;
  fixed: array[1..2] of INamed;
  list: array of INamed;
  h: THolder;
begin
  p.item := TTracked.Create('record');
  q := p;
  TakePair(q);
  p.item := nil;
  writeln(log, 'record copy keeps it ', q.item.Refs);
  q := p;
  writeln(log, 'record copied over');
  fixed[1] := TTracked.Create('fixed');
  SetLength(list, 3);
  list[0] := TTracked.Create('list 0');
  list[2] := fixed[1];
  fixed[1] := nil;
  SetLength(list, 2);
  writeln(log, 'list shrunk');
  list := nil;
  writeln(log, 'list cleared');
  h := THolder.Create;
  h.item := TTracked.Create('field');
  h.pair.item := TTracked.Create('field record');
  h.Free;
  writeln(log, 'containers done');
end;
// CHECK-NEXT: pair by value 3
// CHECK-NEXT: record copy keeps it 1
// CHECK-NEXT: destroy record
// CHECK-NEXT: record copied over
// CHECK-NEXT: destroy fixed
// CHECK-NEXT: list shrunk
// CHECK-NEXT: destroy list 0
// CHECK-NEXT: list cleared
// CHECK-NEXT: destroy field
// CHECK-NEXT: destroy field record
// CHECK-NEXT: containers done

procedure Construction;
var
  a: INamed;
begin
  a := TSelfish.Create('selfish');
  writeln(log, 'constructed ', a.Refs);
  a := nil;
  writeln(log, 'construction done');
end;
// CHECK-NEXT: inside the constructor 2
// CHECK-NEXT: constructed 1
// CHECK-NEXT: destroy selfish
// CHECK-NEXT: construction done

procedure Casts;
var
  t: TTracked;
  n: INamed;
  v: IValue;
  m: IMissing;
begin
  t := TTracked.Create('cast');
  writeln(log, 'class supports ', Supports(t, IValue), ' ', Supports(t, IMissing), ' ', Supports(TTracked, INamed));
  writeln(log, 'class is ', t is INamed, ' ', t is IMissing);
  n := t;
  v := n as IValue;
  writeln(log, 'as IValue ', v.Value, ' ', n.Refs);
  writeln(log, 'interface is ', n is IValue, ' ', n is IMissing, ' ', n is TTracked, ' ', n is TSelfish);
  writeln(log, 'as class ', (v as TTracked).Name);
  writeln(log, 'supports ', Supports(n, IMissing, m), ' ', m = nil, ' ', Supports(v, INamed, n), ' ', n.Name);
  n := nil;
  v := nil;
  writeln(log, 'casts done');
end;
// CHECK-NEXT: class supports TRUE FALSE TRUE
// CHECK-NEXT: class is TRUE FALSE
// CHECK-NEXT: as IValue 4 3
// CHECK-NEXT: interface is TRUE FALSE TRUE FALSE
// CHECK-NEXT: as class cast
// CHECK-NEXT: supports FALSE TRUE TRUE cast
// CHECK-NEXT: casts done
// CHECK-NEXT: destroy cast

procedure Delegation;
var
  o: TOuter;
  v: IValue;
  n: INamed;
begin
  o := TOuter.Create;
  v := o;
  writeln(log, 'delegated value ', v.Value, ', outer has ', o.RefCount);
  n := v as INamed;
  writeln(log, 'name through the part ', n.Name, ' ', n.Refs);
  n := nil;
  writeln(log, 'supports ', Supports(o, INamed, n), ' ', n.Name, ' ', n.Refs);
  n := nil;
  v := nil;
  writeln(log, 'delegation done');
end;
// CHECK-NEXT: delegated value 5, outer has 1
// CHECK-NEXT: name through the part made by the getter 2
// CHECK-NEXT: supports TRUE made by the getter 1
// CHECK-NEXT: destroy made by the getter
// CHECK-NEXT: destroy outer
// CHECK-NEXT: delegation done
// CHECK-NEXT: destroy made by the getter

procedure Errors(const what: ShortString);
var
  n: INamed;
  m: IMissing;
  t: TTracked;
begin
  t := TTracked.Create('error');
  n := t;
  if what = 'as' then m := n as IMissing;
  if what = 'free' then t.Free;
end;

procedure Everything;
begin
  Assignments;
  Parameters;
  Results;
  Exceptions;
  Containers;
  Construction;
  Casts;
  Delegation;
end;

procedure Rounds;
var
  i: LongInt;
  before, after: THeapStatus;
begin
  Close(log);
  Assign(log, '/dev/null');
  Rewrite(log);
  Assignments;
  before := GetHeapStatus;
  for i := 1 to 2000 do
    Everything;
  after := GetHeapStatus;
  Close(log);
  Assign(log, '');
  Rewrite(log);
  writeln(log, 'heap as before ', (after.UsedBlocks = before.UsedBlocks) and (after.UsedBytes = before.UsedBytes));
end;
// CHECK-NEXT: heap as before TRUE

begin
  Assign(log, '');
  Rewrite(log);
  if ParamCount > 0 then
  begin
    Errors(ParamStr(1));
    exit;
  end;
  Everything;
  Rounds;
end.
