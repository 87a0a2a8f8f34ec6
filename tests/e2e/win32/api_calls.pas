// A program calls the Win32 API itself, with the declarations a user
// writes from the documented signatures: WriteFile with five arguments of
// mixed kinds (a handle a call answers, a local buffer's address, a
// constant, a variable's address and nil), MultiByteToWideChar with six
// (constants, a string's characters, -1, an array's address and its
// size), and GetEnvironmentVariableA with a result the program checks.
// Each argument arrives in its place.
// REQUIRES: win32
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: env KZR_TEST_VALUE=sixteen %run ./api_calls | FileCheck --match-full-lines %s
program api_calls;
{$mode objkzr}

const
  std_output_handle = LongWord(-11);
  cp_utf8 = 65001;

function GetStdHandle(nStdHandle: LongWord): PtrUInt; stdcall;
  external 'kernel32.dll' name 'GetStdHandle';
function WriteFile(hFile: PtrUInt; lpBuffer: Pointer; nNumberOfBytesToWrite: LongWord;
  var lpNumberOfBytesWritten: LongWord; lpOverlapped: Pointer): LongBool; stdcall;
  external 'kernel32.dll' name 'WriteFile';
function MultiByteToWideChar(CodePage, dwFlags: LongWord; lpMultiByteStr: PChar; cbMultiByte: LongInt;
  lpWideCharStr: PWideChar; cchWideChar: LongInt): LongInt; stdcall;
  external 'kernel32.dll' name 'MultiByteToWideChar';
function GetEnvironmentVariableA(lpName: PChar; lpBuffer: PChar; nSize: LongWord): LongWord; stdcall;
  external 'kernel32.dll' name 'GetEnvironmentVariableA';

var
  written: LongWord;
  units: array[0..15] of WideChar;

procedure write_direct;
var
  text: array[0..15] of Char;
  ok: LongBool;
begin
  text[0] := 'd';
  text[1] := 'i';
  text[2] := 'r';
  text[3] := 'e';
  text[4] := 'c';
  text[5] := 't';
  text[6] := #13;
  text[7] := #10;
  written := 99;
  ok := WriteFile(GetStdHandle(std_output_handle), @text[0], 8, written, nil);
  writeln('written ', written, ' ', ok)
end;
// CHECK:direct
// CHECK-NEXT:written 8 TRUE

procedure convert;
var
  s: AnsiString;
  n, i: LongInt;
begin
  s := 'añb€';
  for i := 0 to High(units) do
    units[i] := #0;
  n := MultiByteToWideChar(cp_utf8, 0, PChar(s), -1, @units[0], Length(units));
  write(n, ':');
  for i := 0 to n - 1 do
    write(' ', Ord(units[i]));
  writeln
end;
// CHECK-NEXT:5: 97 241 98 8364 0

procedure environment;
var
  buffer: array[0..31] of Char;
  n: LongWord;
begin
  n := GetEnvironmentVariableA('KZR_TEST_VALUE', @buffer[0], SizeOf(buffer));
  writeln(n, ' ', PChar(@buffer[0]));
  n := GetEnvironmentVariableA('KZR_TEST_VALUE', @buffer[0], 3);
  writeln('too small: ', n)
end;
// CHECK-NEXT:7 sixteen
// CHECK-NEXT:too small: 8

begin
  write_direct;
  convert;
  environment
end.
