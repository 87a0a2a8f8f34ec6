// The elements of an array of const by their vt kinds, read through the
// typed fields of TVarRec as a formatting routine reads them: integers,
// 64-bit integers, booleans, characters, reals (single and double), short
// and ansi strings, character pointers, pointers, objects, classes and
// currency; a format string with placeholders filled from them.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./array_of_const_kinds | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -O2 -FU%t -FE%t %s
// RUN: %run ./array_of_const_kinds | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:integer -42 (0)
// CHECK-NEXT:int64 1099511627776 (16)
// CHECK-NEXT:qword 18446744073709551615 (17)
// CHECK-NEXT:boolean TRUE (1)
// CHECK-NEXT:char Q (2)
// CHECK-NEXT:real 2.50 (3)
// CHECK-NEXT:real 0.25 (3)
// CHECK-NEXT:string short (4)
// CHECK-NEXT:ansistring long text (11)
// CHECK-NEXT:pchar zero ended (6)
// CHECK-NEXT:pointer nil (5)
// CHECK-NEXT:object TThing 7 (7)
// CHECK-NEXT:class TThing (8)
// CHECK-NEXT:currency 12.34 (12)
// CHECK-NEXT:format: 3 items for ann cost 7.25, paid TRUE [%]
// CHECK-NEXT:format: missing argument 1
// CHECK-EMPTY:
program array_of_const_kinds;
{$mode objkzr}
{$H+}

type
  TThing = class
    n: LongInt;
  end;

function describe(const v: TVarRec): AnsiString;
var
  s: ShortString;
begin
  case v.VType of
    vtInteger: begin Str(v.VInteger, s); Result := 'integer ' + s; end;
    vtInt64: begin Str(v.VInt64^, s); Result := 'int64 ' + s; end;
    vtQWord: begin Str(v.VQWord^, s); Result := 'qword ' + s; end;
    vtBoolean: if v.VBoolean then Result := 'boolean TRUE' else Result := 'boolean FALSE';
    vtChar: Result := 'char ' + v.VChar;
    vtExtended: begin Str(v.VExtended^:0:2, s); Result := 'real ' + s; end;
    vtString: Result := 'string ' + v.VString^;
    vtAnsiString: Result := 'ansistring ' + AnsiString(v.VAnsiString);
    vtPChar: Result := 'pchar ' + AnsiString(v.VPChar);
    vtPointer: if v.VPointer = nil then Result := 'pointer nil' else Result := 'pointer set';
    vtObject: begin Str(TThing(v.VObject).n, s); Result := 'object ' + v.VObject.ClassName + ' ' + s; end;
    vtClass: Result := 'class ' + v.VClass.ClassName;
    vtCurrency: begin Str(v.VCurrency^:0:2, s); Result := 'currency ' + s; end;
  else
    Result := 'other';
  end;
  Str(v.VType, s);
  Result := Result + ' (' + s + ')';
end;

procedure show(const args: array of const);
var
  i: LongInt;
begin
  for i := 0 to High(args) do
    WriteLn(describe(args[i]));
end;

{ %d, %s, %f and %b take the next argument, %% is a percent sign. }
function format(const pattern: AnsiString; const args: array of const): AnsiString;
var
  i, next: LongInt;
  s: ShortString;
begin
  Result := '';
  next := 0;
  i := 1;
  while i <= Length(pattern) do begin
    if (pattern[i] = '%') and (i < Length(pattern)) then begin
      Inc(i);
      if pattern[i] = '%' then
        Result := Result + '%'
      else begin
        if next > High(args) then begin
          Str(next, s);
          Exit('missing argument ' + s);
        end;
        with args[next] do
          case pattern[i] of
            'd': begin Str(VInteger, s); Result := Result + s; end;
            's': if VType = vtAnsiString then Result := Result + AnsiString(VAnsiString)
                 else Result := Result + VString^;
            'f': begin Str(VExtended^:0:2, s); Result := Result + s; end;
            'b': if VBoolean then Result := Result + 'TRUE' else Result := Result + 'FALSE';
          end;
        Inc(next);
      end;
    end else
      Result := Result + pattern[i];
    Inc(i);
  end;
end;

var
  big: Int64;
  huge: QWord;
  single_value: Single;
  short: ShortString;
  text: AnsiString;
  chars: PChar;
  thing: TThing;
  money: Currency;
  name: AnsiString;
begin
  big := Int64(1) shl 40;
  huge := High(QWord);
  single_value := 0.25;
  short := 'short';
  text := 'long ' + 'text';
  chars := 'zero ended';
  thing := TThing.Create;
  thing.n := 7;
  money := 12.34;
  show([-42, big, huge, True, 'Q', 2.5, single_value, short, text, chars, nil, thing, TThing, money]);
  name := 'ann';
  WriteLn('format: ', format('%d items for %s cost %f, paid %b [%%]', [3, name, 7.25, True]));
  WriteLn('format: ', format('%d and %s', [1]));
  thing.Free;
end.
