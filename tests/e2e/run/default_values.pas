// Default(T) of a record, a static array, a method pointer (which is then
// not Assigned) and an old-style object is a zero-filled value: in the
// main block, in routines (twice in one routine, the same type from two
// routines), in a generic's methods specialised with records, arrays,
// strings, integers, reals and classes, and in a generic of a unit
// specialised in the program.  The values it replaces are freed (the heap
// holds the same after the loop).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./default_values | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -Fu%{inputs} -FU%t -FE%t %s
// RUN: %run ./default_values | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:main 0 || 0.0 0 0
// CHECK-NEXT:routine 0 || 0.0 0 0 / 0 ||
// CHECK-NEXT:other 0 0
// CHECK-NEXT:method TRUE FALSE TRUE 0
// CHECK-NEXT:object 0 0
// CHECK-NEXT:generic 0 || 0 0 || 0 0.0 TRUE
// CHECK-NEXT:unit 0 0 0
// CHECK-NEXT:heap 0
// CHECK-EMPTY:
program default_values;
{$mode objkzr}
{$H+}

uses default_boxes;

type
  TRec = record
    a: LongInt;
    s: AnsiString;
    d: Double;
    list: array of LongInt;
    small: array[0..2] of Byte;
  end;
  TTriple = array[1..3] of Int64;
  TEvent = procedure(x: LongInt) of object;
  TOld = object
    x, y: LongInt;
  end;

  generic TCell<T> = class
    value: T;
    procedure Reset;
  end;

  THandler = class
    procedure Handle(x: LongInt);
  end;

procedure TCell.Reset;
begin
  value := Default(T);
end;

procedure THandler.Handle(x: LongInt);
begin
end;

procedure fill(out r: TRec);
begin
  r.a := 5;
  r.s := 'text' + Copy('xyz', 1, 2);
  r.d := 2.5;
  SetLength(r.list, 4);
  r.small[1] := 9;
end;

procedure routine;
var
  r, q: TRec;
  t: TTriple;
begin
  fill(r);
  fill(q);
  t[2] := 7;
  r := Default(TRec);
  t := Default(TTriple);
  Write('routine ', r.a, ' |', r.s, '| ', r.d:0:1, ' ', Length(r.list), ' ', r.small[1] + t[2]);
  q := Default(TRec);
  WriteLn(' / ', q.a, ' |', q.s, '|');
end;

procedure other;
var
  r: TRec;
begin
  fill(r);
  r := Default(TRec);
  WriteLn('other ', r.a, ' ', Length(r.s));
end;

procedure methods;
var
  h: THandler;
  e: TEvent;
  o: TOld;
begin
  h := THandler.Create;
  e := @h.Handle;
  Write('method ', Assigned(e));
  e := Default(TEvent);
  WriteLn(' ', Assigned(e), ' ', TMethod(e).Code = nil, ' ', PtrUInt(TMethod(e).Data));
  h.Free;
  o.x := 3;
  o.y := 4;
  o := Default(TOld);
  WriteLn('object ', o.x, ' ', o.y);
end;

procedure generics;
type
  TRecCell = specialize TCell<TRec>;
  TTripleCell = specialize TCell<TTriple>;
  TStringCell = specialize TCell<AnsiString>;
  TIntCell = specialize TCell<LongInt>;
  TRealCell = specialize TCell<Double>;
  TObjectCell = specialize TCell<TObject>;
var
  rc: TRecCell;
  tc: TTripleCell;
  sc: TStringCell;
  ic: TIntCell;
  dc: TRealCell;
  oc: TObjectCell;
begin
  rc := TRecCell.Create;
  fill(rc.value);
  rc.Reset;
  tc := TTripleCell.Create;
  tc.value[3] := 8;
  tc.Reset;
  sc := TStringCell.Create;
  sc.value := 'abc' + Copy('def', 1, 1);
  sc.Reset;
  ic := TIntCell.Create;
  ic.value := 4;
  ic.Reset;
  dc := TRealCell.Create;
  dc.value := 1.5;
  dc.Reset;
  oc := TObjectCell.Create;
  oc.value := oc;
  oc.Reset;
  WriteLn('generic ', rc.value.a, ' |', rc.value.s, '| ', Length(rc.value.list), ' ', tc.value[3], ' |', sc.value,
          '| ', ic.value, ' ', dc.value:0:1, ' ', oc.value = nil);
  rc.Free;
  tc.Free;
  sc.Free;
  ic.Free;
  dc.Free;
  oc.Free;
end;

procedure from_unit;
var
  box: specialize TDefaultBox<TRec>;
  r: TRec;
begin
  fill(r);
  box := specialize TDefaultBox<TRec>.Create;
  box.Put(r);
  box.Clear;
  WriteLn('unit ', box.Get.a, ' ', Length(box.Get.s), ' ', Length(box.Get.list));
  box.Free;
end;

var
  r: TRec;
  t: TTriple;
  i: LongInt;
  before: PtrUInt;
begin
  fill(r);
  t[1] := 1;
  r := Default(TRec);
  t := Default(TTriple);
  WriteLn('main ', r.a, ' |', r.s, '| ', r.d:0:1, ' ', Length(r.list), ' ', t[1]);
  routine;
  other;
  methods;
  generics;
  from_unit;
  before := GetHeapStatus.UsedBytes;
  for i := 1 to 20 do begin
    fill(r);
    r := Default(TRec);
  end;
  WriteLn('heap ', LongInt(GetHeapStatus.UsedBytes - before));
end.
