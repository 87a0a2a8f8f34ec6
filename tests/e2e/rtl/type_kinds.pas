// GetTypeKind against the library's TTypeKind: the kind of each sort of
// type and of a variable as of its type, the same kind the type
// information's first byte holds, its ordinal and a case over it.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./type_kinds > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
program type_kinds;
{$mode objkzr}

type
  TColour = (red, green, blue);
  TColours = set of TColour;
  TRec = record a: LongInt; end;
  TObj = object a: LongInt; end;
  TCls = class end;
  TClsRef = class of TCls;
  TDyn = array of LongInt;
  TFixed = array[0..3] of Byte;
  TProc = procedure(a: LongInt);
  TMethod = procedure of object;
  PLong = ^LongInt;
  {$interfaces corba}
  IRaw = interface procedure M; end;
  {$interfaces com}
  ICounted = interface procedure M; end;

var
  failures: LongInt;
  v: Double;
  integer_kind: TTypeKind;

procedure check(const what: ShortString; kind: TTypeKind; expected: TTypeKind; info: Pointer);
begin
  if kind <> expected then
  begin
    writeln(what, ': kind ', Ord(kind), ', expected ', Ord(expected));
    Inc(failures)
  end;
  if (info <> nil) and (PByte(info)^ <> Ord(kind)) then
  begin
    writeln(what, ': type information says ', PByte(info)^, ', GetTypeKind ', Ord(kind));
    Inc(failures)
  end
end;

function described(kind: TTypeKind): ShortString;
begin
  case kind of
    tkInteger: Result := 'integer';
    tkFloat: Result := 'float';
    tkAString: Result := 'ansistring';
  else
    Result := 'other'
  end
end;

begin
  failures := 0;
  integer_kind := GetTypeKind(LongInt);
  check('LongInt', GetTypeKind(LongInt), tkInteger, TypeInfo(LongInt));
  check('Char', GetTypeKind(Char), tkChar, TypeInfo(Char));
  check('WideChar', GetTypeKind(WideChar), tkWChar, TypeInfo(WideChar));
  check('enumeration', GetTypeKind(TColour), tkEnumeration, TypeInfo(TColour));
  check('Double', GetTypeKind(Double), tkFloat, TypeInfo(Double));
  check('set', GetTypeKind(TColours), tkSet, TypeInfo(TColours));
  check('ShortString', GetTypeKind(ShortString), tkSString, TypeInfo(ShortString));
  check('AnsiString', GetTypeKind(AnsiString), tkAString, TypeInfo(AnsiString));
  check('Boolean', GetTypeKind(Boolean), tkBool, TypeInfo(Boolean));
  check('Int64', GetTypeKind(Int64), tkInt64, TypeInfo(Int64));
  check('QWord', GetTypeKind(QWord), tkQWord, TypeInfo(QWord));
  check('record', GetTypeKind(TRec), tkRecord, TypeInfo(TRec));
  check('object', GetTypeKind(TObj), tkObject, TypeInfo(TObj));
  check('class', GetTypeKind(TCls), tkClass, TypeInfo(TCls));
  check('class reference', GetTypeKind(TClsRef), tkClassRef, nil);
  check('dynamic array', GetTypeKind(TDyn), tkDynArray, TypeInfo(TDyn));
  check('static array', GetTypeKind(TFixed), tkArray, TypeInfo(TFixed));
  check('routine', GetTypeKind(TProc), tkProcVar, nil);
  check('method', GetTypeKind(TMethod), tkMethod, nil);
  check('pointer', GetTypeKind(PLong), tkPointer, nil);
  check('CORBA interface', GetTypeKind(IRaw), tkInterfaceRaw, TypeInfo(IRaw));
  check('COM interface', GetTypeKind(ICounted), tkInterface, TypeInfo(ICounted));
  check('variable', GetTypeKind(v), tkFloat, nil);
  // CHECK: failures 0
  writeln('failures ', failures);
  // CHECK-NEXT: integer float ansistring other
  writeln(described(integer_kind), ' ', described(GetTypeKind(v)), ' ', described(GetTypeKind(AnsiString)), ' ',
    described(GetTypeKind(TRec)));
  // CHECK-NEXT: ordinal 1 19
  writeln('ordinal ', Ord(integer_kind), ' ', Ord(GetTypeKind(Int64)))
end.
