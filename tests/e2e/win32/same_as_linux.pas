// A program of everyday parts prints the same as a Win32 program under wine
// as it does on Linux, and ends with the same status: a class hierarchy
// with virtual and abstract methods and inherited calls, exceptions through
// try..except, try..finally, re-raise, a constructor that fails and the
// implicit frames of managed locals, ansi strings and dynamic arrays, a
// text file and a file of records written and read back, the command line
// (quotes and backslashes as the system's C library splits them, an empty
// argument, one cut to 255 characters), and halt(3).
// REQUIRES: win32
// RUN: rm -rf %t && mkdir -p %t/linux %t/win32 && cd %t
// RUN: %qxc -FU%t/linux -FE%t/linux %s
// RUN: cd %t/linux && ./same_as_linux one 'two words' 'a"b' 'c:\d\' '' "$(python3 -c "print(300 * 'x')")" \
// RUN:   > ../linux.out; test $? -eq 3
// RUN: %rtl_qxc -FU%t/win32 -FE%t/win32 %s
// RUN: cd %t/win32 && %run ./same_as_linux one 'two words' 'a"b' 'c:\d\' '' "$(python3 -c "print(300 * 'x')")" \
// RUN:   > ../win32.out; test $? -eq 3
// RUN: diff %t/linux.out %t/win32.out
// RUN: FileCheck --match-full-lines --strict-whitespace %s < %t/win32.out
program same_as_linux;
{$mode objkzr}

type
  { An exception that tells when it is freed. }
  EShape = class
    msg: AnsiString;
    constructor Create(const m: AnsiString);
    procedure BeforeDestruction; override;
  end;
  EBadSize = class(EShape)
  end;

  TShape = class
    name: AnsiString;
    constructor Create(const n: AnsiString);
    destructor Destroy; override;
    function Area: Double; virtual; abstract;
    function Describe: AnsiString; virtual;
  end;

  TRect = class(TShape)
    w, h: Double;
    constructor Create(aw, ah: Double);
    function Area: Double; override;
  end;

  TSquare = class(TRect)
    constructor Create(s: Double);
    function Describe: AnsiString; override;
  end;

  TItem = record
    id: LongInt;
    price: Double;
    tag: string[15];
  end;

constructor EShape.Create(const m: AnsiString);
begin
  msg := m
end;

procedure EShape.BeforeDestruction;
begin
  writeln('  freed ', ClassName, ' ', msg)
end;

var
  alive: LongInt;

constructor TShape.Create(const n: AnsiString);
begin
  name := n;
  alive := alive + 1
end;

destructor TShape.Destroy;
begin
  writeln('  destroyed ', name);
  Dec(alive);
  inherited Destroy
end;

function TShape.Describe: AnsiString;
var
  s: string[30];
begin
  Str(Area:0:2, s);
  Result := name + ' of area ' + s
end;

constructor TRect.Create(aw, ah: Double);
begin
  inherited Create('rect');
  if (aw <= 0) or (ah <= 0) then
    raise EBadSize.Create('no size');
  w := aw;
  h := ah
end;

function TRect.Area: Double;
begin
  Result := w * h
end;

constructor TSquare.Create(s: Double);
begin
  inherited Create(s, s);
  name := 'square'
end;

function TSquare.Describe: AnsiString;
begin
  Result := 'a ' + inherited Describe
end;

procedure shapes;
var
  list: array of TShape;
  i: LongInt;
begin
  SetLength(list, 3);
  list[0] := TRect.Create(2, 3.5);
  list[1] := TSquare.Create(1.5);
  list[2] := TRect.Create(0.5, 4);
  for i := 0 to High(list) do
    writeln(i, ': ', list[i].Describe);
  for i := High(list) downto 0 do
    list[i].Free;
  try
    TSquare.Create(-1).Free;
  except
    on e: EBadSize do
      writeln('caught ', e.msg);
  end;
  writeln('alive ', alive)
end;
// CHECK:0: rect of area 7.00
// CHECK-NEXT:1: a square of area 2.25
// CHECK-NEXT:2: rect of area 2.00
// CHECK-NEXT:  destroyed rect
// CHECK-NEXT:  destroyed square
// CHECK-NEXT:  destroyed rect
// CHECK-NEXT:  destroyed rect
// CHECK-NEXT:caught no size
// CHECK-NEXT:  freed EBadSize no size
// CHECK-NEXT:alive 0

function depth(n: LongInt): LongInt;
var
  s: AnsiString;
begin
  s := 'level';
  if n = 0 then
    raise EShape.Create('bottom');
  try
    Result := depth(n - 1)
  finally
    writeln('  finally ', s, ' ', n)
  end
end;

procedure exceptions;
begin
  try
    try
      depth(2)
    except
      on e: EBadSize do
        writeln('not this one');
      on e: EShape do
      begin
        writeln('handler of ', e.msg);
        raise
      end
    end
  except
    on e: EShape do
      writeln('again ', e.msg, ', nil outside: ', ExceptObject <> nil)
  end;
  writeln('after, nil: ', ExceptObject = nil);
  try
    raise EShape.Create('inner')
  except
    try
      raise EBadSize.Create('nested')
    except
      writeln('nested in a handler')
    end;
    writeln('still handling ', EShape(ExceptObject).msg)
  end
end;
// CHECK-NEXT:  finally level 1
// CHECK-NEXT:  finally level 2
// CHECK-NEXT:handler of bottom
// CHECK-NEXT:again bottom, nil outside: TRUE
// CHECK-NEXT:  freed EShape bottom
// CHECK-NEXT:after, nil: TRUE
// CHECK-NEXT:nested in a handler
// CHECK-NEXT:  freed EBadSize nested
// CHECK-NEXT:still handling inner
// CHECK-NEXT:  freed EShape inner

procedure strings_and_arrays;
var
  s, t: AnsiString;
  words: array of AnsiString;
  grid: array of array of LongInt;
  copy_of: array of LongInt;
  i, j: LongInt;
begin
  s := 'Hello';
  t := s;
  t[1] := 'J';
  s := s + ', ' + UpCase('world') + '!';
  writeln(s, ' ', t, ' ', Length(s), ' ', Pos('WORLD', s), ' ', Copy(s, 8, 5));
  SetLength(words, 0);
  for i := 1 to 4 do
  begin
    SetLength(words, Length(words) + 1);
    words[High(words)] := StringOfChar(Char(Ord('a') + i), i)
  end;
  t := '';
  for i := 0 to High(words) do
    t := t + words[i] + '|';
  writeln(t);
  SetLength(grid, 3, 4);
  for i := 0 to 2 do
    for j := 0 to 3 do
      grid[i][j] := i * 10 + j;
  copy_of := Copy(grid[2], 1, 2);
  grid[2][1] := 99;
  writeln(grid[1][3], ' ', grid[2][1], ' ', copy_of[0], ' ', Length(copy_of), ' ', High(grid))
end;
// CHECK-NEXT:Hello, WORLD! Jello 13 8 WORLD
// CHECK-NEXT:b|cc|ddd|eeee|
// CHECK-NEXT:13 99 21 2 2

procedure files;
var
  t: Text;
  f: file of TItem;
  item: TItem;
  line: ShortString;
  a, b, i: LongInt;
begin
  assign(t, 'notes.txt');
  rewrite(t);
  writeln(t, 'first line');
  writeln(t, 12, ' ', -7);
  write(t, 'no line end');
  close(t);
  reset(t);
  readln(t, line);
  readln(t, a, b);
  writeln('[', line, '] ', a * b, ' at the last line ', eoln(t));
  readln(t, line);
  writeln('[', line, '] eof ', eof(t));
  close(t);
  assign(f, 'items.dat');
  rewrite(f);
  for i := 1 to 5 do
  begin
    item.id := i;
    item.price := i * 1.25;
    Str(i * i, item.tag);
    item.tag := 'tag' + item.tag;
    write(f, item)
  end;
  writeln('size ', filesize(f), ' pos ', filepos(f));
  seek(f, 2);
  read(f, item);
  writeln(item.id, ' ', item.price:0:2, ' ', item.tag, ' pos ', filepos(f));
  close(f);
  reset(f);
  seek(f, 4);
  read(f, item);
  writeln(item.tag, ' eof ', eof(f));
  close(f)
end;
// CHECK-NEXT:[first line] -84 at the last line FALSE
// CHECK-NEXT:[no line end] eof TRUE
// CHECK-NEXT:size 5 pos 5
// CHECK-NEXT:3 3.75 tag9 pos 3
// CHECK-NEXT:tag25 eof TRUE

procedure command_line;
var
  i: LongInt;
begin
  writeln(ParamCount, ' arguments');
  for i := 1 to ParamCount - 1 do
    writeln('  <', ParamStr(i), '>');
  writeln('  the last of ', Length(ParamStr(ParamCount)))
end;
// CHECK-NEXT:6 arguments
// CHECK-NEXT:  <one>
// CHECK-NEXT:  <two words>
// CHECK-NEXT:  <a"b>
// CHECK-NEXT:  <c:\d\>
// CHECK-NEXT:  <>
// CHECK-NEXT:  the last of 255
// CHECK-NEXT:end
// CHECK-EMPTY:

begin
  shapes;
  exceptions;
  strings_and_arrays;
  files;
  command_line;
  writeln('end');
  halt(3);
  writeln('not reached')
end.
