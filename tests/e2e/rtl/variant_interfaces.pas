// Variants that hold interfaces, their counts observed through a destructor
// that prints: an interface stored in a variant (Unknown, or Dispatch for
// one derived from IDispatch) keeps its instance alive until the last
// variant or interface that refers to it goes (cleared, overwritten, out of
// scope, in a record, an array or a variant array), and comes back as the
// interface it went in; an Unknown asked for IDispatch goes through
// QueryInterface, and so is one asked for another interface than IUnknown
// (the reference it goes through lives, like a function's result in a
// hidden temporary, until its routine ends); Empty becomes nil.
// OleVariants the same.  Many rounds
// leave the heap as they found it.  Then the errors (220 with the kinds):
// an Integer as an interface, an Unknown without IDispatch as IDispatch.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./variant_interfaces | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./variant_interfaces | FileCheck --match-full-lines %s
// RUN: %run ./variant_interfaces integer 2> err; test $? -eq 220
// RUN: FileCheck --check-prefix=INTEGER %s < err
// RUN: %run ./variant_interfaces dispatch 2> err; test $? -eq 220
// RUN: FileCheck --check-prefix=DISPATCH %s < err
// INTEGER:Invalid variant type conversion from ShortInt to Unknown
// INTEGER-NEXT:Runtime error 220 at ${{[0-9A-F]+}}
// DISPATCH:Invalid variant type conversion from Unknown to Dispatch
// DISPATCH-NEXT:Runtime error 220 at ${{[0-9A-F]+}}
program variant_interfaces;
{$mode objkzr}

type
  IValue = interface
    ['{3C1A6C0E-5B0D-4F61-9E0B-6A4E2C7D9F11}']
    function Value: LongInt;
  end;

  { Writes its name when it goes. }
  TTracked = class(TInterfacedObject, IValue)
    fname: ShortString;
    fvalue: LongInt;
    constructor Create(const aname: ShortString; avalue: LongInt);
    destructor Destroy; override;
    function Value: LongInt;
  end;

  { Answers IDispatch too; its dispatch methods are never called here. }
  TDispatched = class(TTracked, IDispatch)
    function GetTypeInfoCount(out count: LongInt): HRESULT;
    function GetTypeInfo(index, localeid: LongInt; out typeinfo): HRESULT;
    function GetIDsOfNames(const iid: TGUID; names: Pointer; namecount, localeid: LongInt; dispids: Pointer): HRESULT;
    function Invoke(dispid: LongInt; const iid: TGUID; localeid: LongInt; flags: Word; var params;
      varresult, excepinfo, argerr: Pointer): HRESULT;
  end;

  THolder = record
    tag: LongInt;
    v: Variant;
  end;

var
  quiet: Boolean;

constructor TTracked.Create(const aname: ShortString; avalue: LongInt);
begin
  fname := aname;
  fvalue := avalue
end;

destructor TTracked.Destroy;
begin
  if not quiet then
    WriteLn('gone ', fname);
  inherited Destroy
end;

function TTracked.Value: LongInt;
begin
  Result := fvalue
end;

function TDispatched.GetTypeInfoCount(out count: LongInt): HRESULT;
begin
  count := 0;
  Result := E_NOTIMPL
end;

function TDispatched.GetTypeInfo(index, localeid: LongInt; out typeinfo): HRESULT;
begin
  Result := E_NOTIMPL
end;

function TDispatched.GetIDsOfNames(const iid: TGUID; names: Pointer; namecount, localeid: LongInt;
  dispids: Pointer): HRESULT;
begin
  Result := E_NOTIMPL
end;

function TDispatched.Invoke(dispid: LongInt; const iid: TGUID; localeid: LongInt; flags: Word; var params;
  varresult, excepinfo, argerr: Pointer): HRESULT;
begin
  Result := E_NOTIMPL
end;

{ A new instance in v (made through an interface variable: a function's
  result would live on in its hidden temporary). }
procedure Make(var v: Variant; const aname: ShortString; avalue: LongInt);
var
  i: IValue;
begin
  i := TTracked.Create(aname, avalue);
  v := i
end;

function ValueOf(const v: Variant): LongInt;
var
  i: IValue;
begin
  i := v;
  if i = nil then
    Result := -1
  else
    Result := i.Value
end;

procedure InScope;
var
  v: Variant;
begin
  Make(v, 'scope', 5);
  WriteLn('in scope ', ValueOf(v))
end;

function OleValueOf(const o: OleVariant): LongInt;
var
  i: IValue;
begin
  i := o;
  Result := i.Value
end;

{ The interface v holds as an IValue, not counted. }
function HeldBy(const v: Variant): Pointer;
var
  i: IValue;
begin
  i := v;
  Result := Pointer(i)
end;

function IsNil(const v: Variant): Boolean;
var
  i: IValue;
begin
  i := v;
  Result := i = nil
end;

procedure RoundTrips;
var
  i: IValue;
  u: IUnknown;
  v, w: Variant;
  o: OleVariant;
begin
  i := TTracked.Create('a', 1);
  v := i;
  WriteLn('kind ', VarType(v) = varUnknown, ' ', ValueOf(v));
  WriteLn('same ', HeldBy(v) = Pointer(i));
  i := nil;
  WriteLn('still held');
  w := v;
  v := Unassigned;
  WriteLn('copy holds ', ValueOf(w));
  w := 7;
  WriteLn('overwritten');

  { The variant's interface outlives the variable it came from. }
  Make(v, 'b', 2);
  u := v;
  v := Null;
  WriteLn('unknown holds');
  u := nil;

  InScope;

  i := TTracked.Create('ole', 3);
  o := i;
  i := nil;
  WriteLn('ole ', VarType(o) = varUnknown, ' ', ValueOf(o), ' ', OleValueOf(o));
  o := Unassigned;

  v := Unassigned;
  WriteLn('empty is nil ', IsNil(v))
end;

procedure Dispatches;
var
  d, e: IDispatch;
  i: IValue;
  v: Variant;
begin
  d := TDispatched.Create('dispatch', 4);
  v := d;
  WriteLn('dispatch kind ', VarType(v) = varDispatch);
  d := nil;
  e := v;
  WriteLn('dispatch back ', e <> nil);
  e := nil;
  WriteLn('dispatch as value ', ValueOf(v));
  v := Unassigned;
  WriteLn('dispatch cleared');

  { An Unknown that has IDispatch answers it. }
  i := TDispatched.Create('asked', 6);
  v := i;
  i := nil;
  d := v;
  WriteLn('asked ', VarType(v) = varUnknown, ' ', d <> nil);
  v := Unassigned;
  WriteLn('dispatch left');
  d := nil
end;

procedure Containers;
var
  h, k: THolder;
  a: array[0..1] of Variant;
  va, w: Variant;
begin
  h.tag := 1;
  Make(h.v, 'record', 8);
  k := h;
  h.v := Unassigned;
  WriteLn('record copy ', ValueOf(k.v));
  k.v := Unassigned;
  Make(a[0], 'array', 9);
  a[1] := a[0];
  a[0] := 0;
  WriteLn('array ', ValueOf(a[1]));
  a[1] := 0;
  va := VarArrayCreate([0, 1], varVariant);
  Make(w, 'vararray', 10);
  va[1] := w;
  w := Unassigned;
  w := va[1];
  WriteLn('vararray ', ValueOf(w));
  w := Unassigned;
  va := Unassigned;
  WriteLn('containers done')
end;

procedure Round(n: LongInt);
var
  v, w: Variant;
  i: IValue;
  d: IDispatch;
begin
  Make(v, 'round', n);
  w := v;
  i := TDispatched.Create('round', n);
  v := i;
  d := v;
  i := nil;
  w := d;
  d := nil;
  if ValueOf(w) <> n then
    WriteLn('lost ', n)
end;

procedure Rounds;
var
  n: LongInt;
  before, after: THeapStatus;
begin
  quiet := true;
  before := GetHeapStatus;
  for n := 1 to 2000 do
    Round(n);
  quiet := false;
  after := GetHeapStatus;
  WriteLn('heap kept ', after.UsedBlocks - before.UsedBlocks, ' ', after.UsedBytes - before.UsedBytes)
end;

procedure Fail(const what: ShortString);
var
  v: Variant;
  i: IValue;
  d: IDispatch;
begin
  if what = 'integer' then
  begin
    v := 12;
    i := v
  end
  else
  begin
    Make(v, 'plain', 1);
    d := v
  end
end;

begin
  if ParamCount > 0 then
  begin
    Fail(ParamStr(1));
    exit
  end;
  RoundTrips;
  Dispatches;
  Containers;
  Rounds
end.

// CHECK:kind TRUE 1
// CHECK-NEXT:same TRUE
// CHECK-NEXT:still held
// CHECK-NEXT:copy holds 1
// CHECK-NEXT:gone a
// CHECK-NEXT:overwritten
// CHECK-NEXT:unknown holds
// CHECK-NEXT:gone b
// CHECK-NEXT:in scope 5
// CHECK-NEXT:gone scope
// CHECK-NEXT:ole TRUE 3 3
// CHECK-NEXT:gone ole
// CHECK-NEXT:empty is nil TRUE
// CHECK-NEXT:dispatch kind TRUE
// CHECK-NEXT:dispatch back TRUE
// CHECK-NEXT:dispatch as value 4
// CHECK-NEXT:gone dispatch
// CHECK-NEXT:dispatch cleared
// CHECK-NEXT:asked TRUE TRUE
// CHECK-NEXT:dispatch left
// CHECK-NEXT:gone asked
// CHECK-NEXT:record copy 8
// CHECK-NEXT:gone record
// CHECK-NEXT:array 9
// CHECK-NEXT:gone array
// CHECK-NEXT:vararray 10
// CHECK-NEXT:gone vararray
// CHECK-NEXT:containers done
// CHECK-NEXT:heap kept 0 0
