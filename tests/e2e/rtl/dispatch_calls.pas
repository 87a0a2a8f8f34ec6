// Calls through dispatch interfaces and by name on variants reach the
// object's IDispatch.Invoke with the arguments as variants (the last
// first; integers, reals, Booleans, strings, variants, arguments passed by
// reference, left out or named), the kind of call, and the result variant;
// names are turned into numbers by GetIDsOfNames.  Then the errors: a
// failure result (229), a name the object does not know (221).
// (Compiled from a copy: the unit variants these calls load would be
// looked for first beside the source, where the test variants.pas is.)
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s %t/dispatch_calls.pas
// RUN: %rtl_qxc -FE%t -FU%t %t/dispatch_calls.pas
// RUN: %run ./dispatch_calls | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %t/dispatch_calls.pas
// RUN: %run ./dispatch_calls | FileCheck --match-full-lines %s
// RUN: %run ./dispatch_calls fail 2> err; test $? -eq 229
// RUN: FileCheck --check-prefix=FAIL %s < err
// RUN: %run ./dispatch_calls unknown 2> err; test $? -eq 221
// RUN: FileCheck --check-prefix=UNKNOWN %s < err
// FAIL:Runtime error 229 at ${{[0-9A-F]+}}
// UNKNOWN:Unknown name in a call by name: Missing
// UNKNOWN-NEXT:Runtime error 221 at ${{[0-9A-F]+}}
program dispatch_calls;
{$mode objkzr}
{$codepage utf8}

type
  IAuto = dispinterface
    ['{6A0F3E52-9B1C-4D7E-8F20-3C5B7A9D1E44}']
    function Add(a: LongInt; b: Double): Double; dispid 1;
    procedure Greet(const s: WideString; loud: WordBool); dispid 2;
    procedure Bump(var n: LongInt); dispid 3;
    function Echo(v: Variant): Variant; dispid 4;
    procedure Fail; dispid 5;
    procedure Mix(s: Single; i: Int64; c: Currency; var v: OleVariant); dispid 7;
    property Count: LongInt dispid 6;
  end;

  { Prints what each call brings and answers it. }
  TAuto = class(TInterfacedObject, IDispatch)
    count: LongInt;
    function GetTypeInfoCount(out n: LongInt): HRESULT;
    function GetTypeInfo(index, localeid: LongInt; out typeinfo): HRESULT;
    function GetIDsOfNames(const iid: TGUID; names: Pointer; namecount, localeid: LongInt; dispids: Pointer): HRESULT;
    function Invoke(dispid: LongInt; const iid: TGUID; localeid: LongInt; flags: Word; var params;
      varresult, excepinfo, argerr: Pointer): HRESULT;
  end;

  TNames = array[0..7] of PWideChar;
  TIDs = array[0..7] of LongInt;

const
  known: array[1..7] of UnicodeString = ('ADD', 'GREET', 'BUMP', 'ECHO', 'FAIL', 'COUNT', 'MIX');

function TAuto.GetTypeInfoCount(out n: LongInt): HRESULT;
begin
  n := 0;
  Result := S_OK
end;

function TAuto.GetTypeInfo(index, localeid: LongInt; out typeinfo): HRESULT;
begin
  Result := E_NOTIMPL
end;

{ Methods by their names in any case; the argument names are numbered
  from 100. }
function TAuto.GetIDsOfNames(const iid: TGUID; names: Pointer; namecount, localeid: LongInt;
  dispids: Pointer): HRESULT;
var
  k, m: LongInt;
  name: UnicodeString;
begin
  Result := S_OK;
  for k := 0 to namecount - 1 do
  begin
    name := UpCase(UnicodeString(TNames(names^)[k]));
    TIDs(dispids^)[k] := -1;
    if k > 0 then
      TIDs(dispids^)[k] := 100 + k
    else
      for m := 1 to 7 do
        if known[m] = name then
          TIDs(dispids^)[k] := m;
    if TIDs(dispids^)[k] = -1 then
      Result := HRESULT($80020006)
  end
end;

function Num(n: LongInt): UnicodeString;
begin
  Str(n, Result)
end;

function ArgText(const v: TVarData): UnicodeString;
begin
  if v.VType = varVariant or varByRef then
    Result := 'ref variant=' + VarToStr(PVariant(v.VPointer)^)
  else if v.VType and varByRef <> 0 then
    Result := 'ref ' + Num(v.VType and varTypeMask) + '=' + Num(PLongInt(v.VPointer)^)
  else if v.VType = varError then
    Result := 'omitted'
  else
    Result := Num(v.VType) + '=' + VarToStr(Variant(v))
end;

function TAuto.Invoke(dispid: LongInt; const iid: TGUID; localeid: LongInt; flags: Word; var params;
  varresult, excepinfo, argerr: Pointer): HRESULT;
var
  dp: TDispParams absolute params;
  k: LongInt;
  line: UnicodeString;
begin
  Result := S_OK;
  line := 'call ' + Num(dispid) + ' kind ' + Num(flags) + ' args';
  for k := 0 to LongInt(dp.ArgCount) - 1 do
    line := line + ' [' + ArgText(dp.Args[k]) + ']';
  if dp.NamedArgCount > 0 then
  begin
    line := line + ' named';
    for k := 0 to LongInt(dp.NamedArgCount) - 1 do
      line := line + ' ' + Num(dp.NamedDispIDs[k])
  end;
  WriteLn(line);
  case dispid of
    1: PVariant(varresult)^ := Variant(dp.Args[1]) + Variant(dp.Args[0]);
    3: PLongInt(dp.Args[0].VPointer)^ := PLongInt(dp.Args[0].VPointer)^ + 1;
    4: PVariant(varresult)^ := Variant(dp.Args[0]);
    5: Result := E_NOTIMPL;
    7: PVariant(dp.Args[0].VPointer)^ := 'changed';
    6:
      if flags = dispPropertyPut then
        count := Variant(dp.Args[0])
      else
        PVariant(varresult)^ := count;
  end;
  if (varresult <> nil) and (dispid in [2, 3]) then
    PVariant(varresult)^ := 'none'
end;

procedure Interfaces;
var
  a: IAuto;
  d: IDispatch;
  n: LongInt;
  r: Double;
  v: Variant;
  o: OleVariant;
begin
  d := TAuto.Create;
  a := IAuto(d);
  r := a.Add(2, 0.5);
  WriteLn('add ', r:0:1);
  a.Greet('héllo', true);
  n := 41;
  a.Bump(n);
  WriteLn('bumped ', n);
  v := 'text';
  v := a.Echo(v);
  WriteLn('echo ', v);
  a.Count := 7;
  n := a.Count;
  WriteLn('count ', n);
  o := 'old';
  a.Mix(1.25, Int64(1) shl 40, 2.5, o);
  WriteLn('mixed ', o);
  // The argument record has the layout the dispatcher reads whatever the
  // packing where the call is compiled.
{$packrecords 1}
  o := 'packed';
  a.Mix(-0.5, -3, 0.25, o);
{$packrecords default}
  WriteLn('mixed ', o)
end;

procedure ByName;
var
  d: IDispatch;
  v, w: Variant;
  n: LongInt;
begin
  d := TAuto.Create;
  v := d;
  w := v.Add(40, 2);
  WriteLn('by name ', w);
  n := 5;
  v.bump(n);
  WriteLn('bumped by name ', n);
  w := 'old';
  v.Mix(w);
  WriteLn('mixed by name ', w);
  v.Greet('xy', , Loud := false);
  v.Count := 3;
  w := v.Count;
  WriteLn('count by name ', w)
end;

procedure Failing(const what: ShortString);
var
  d: IDispatch;
  a: IAuto;
  v: Variant;
begin
  d := TAuto.Create;
  if what = 'fail' then
  begin
    a := IAuto(d);
    a.Fail
  end
  else
  begin
    v := d;
    v.Missing(1)
  end
end;

begin
  if ParamCount > 0 then
  begin
    Failing(ParamStr(1));
    exit
  end;
  Interfaces;
  ByName
end.

// CHECK:call 1 kind 1 args [5=0.5] [3=2]
// CHECK-NEXT:add 2.5
// CHECK-NEXT:call 2 kind 1 args [11=True] [258=héllo]
// CHECK-NEXT:call 3 kind 1 args [ref 3=41]
// CHECK-NEXT:bumped 42
// CHECK-NEXT:call 4 kind 1 args [256=text]
// CHECK-NEXT:echo text
// CHECK-NEXT:call 6 kind 4 args [3=7] named -3
// CHECK-NEXT:call 6 kind 2 args
// CHECK-NEXT:count 7
// CHECK-NEXT:call 7 kind 1 args [ref variant=old] [6=2.5] [20=1099511627776] [4=1.25]
// CHECK-NEXT:mixed changed
// CHECK-NEXT:call 7 kind 1 args [ref variant=packed] [6=0.25] [20=-3] [4=-0.5]
// CHECK-NEXT:mixed changed
// CHECK-NEXT:call 1 kind 1 args [16=2] [16=40]
// CHECK-NEXT:by name 42
// CHECK-NEXT:call 3 kind 1 args [ref 3=5]
// CHECK-NEXT:bumped by name 6
// CHECK-NEXT:call 7 kind 1 args [ref variant=old]
// CHECK-NEXT:mixed by name changed
// CHECK-NEXT:call 2 kind 1 args [11=False] [omitted] [258=xy] named 101
// CHECK-NEXT:call 6 kind 4 args [16=3] named -3
// CHECK-NEXT:call 6 kind 1 args
// CHECK-NEXT:count by name 3
