// The folders and names of files of a Win32 program: GetDir (the system's
// path, with backslashes), MkDir, ChDir and RmDir, Erase, Rename (which
// replaces a file of the new name, as on Linux) and Truncate, with names in
// UTF-8, and the I/O errors the system's errors map to: a missing file or
// folder 2 or 3 (the system's "file" or "path not found"), a folder that
// exists or is not empty 5, Truncate of a closed file 103; under {$I+}
// MkDir of a folder that exists is run-time error 5.
// REQUIRES: win32
// RUN: rm -rf %t && mkdir -p %t/run && cd %t/run
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run %t/dir_routines > out.txt 2> err.txt; test $? -eq 5
// RUN: FileCheck --match-full-lines --strict-whitespace %s < out.txt
// RUN: FileCheck --check-prefix=ERR %s < err.txt
// ERR:Runtime error 5 at ${{[0-9A-F]{8}$}}
// RUN: test ! -e sub && test "$(tr -d '\r' < 'kept é.txt')" = kept
program dir_routines;
{$I-}
var
  numbers: file of LongInt;
  notes: Text;
  n, value: LongInt;
  start, inner: ShortString;
  start_ansi: AnsiString;

procedure report(const what: ShortString; error: LongInt);
begin
  writeln(what, ' ', error)
end;

begin
  GetDir(0, start);
  GetDir(0, start_ansi);
  report('getdir', IOResult);
  writeln(start = start_ansi, ' ', Copy(start, Length(start) - 3, 4), ' ', start[2] = ':');
  // CHECK:getdir 0
  // CHECK-NEXT:TRUE \run TRUE
  MkDir('sub');
  report('mkdir', IOResult);
  MkDir('sub');
  report('mkdir existing', IOResult);
  ChDir('sub');
  report('chdir', IOResult);
  GetDir(0, inner);
  writeln(inner = start + '\sub');
  ChDir('..');
  report('chdir ..', IOResult);
  ChDir('nowhere');
  report('chdir missing', IOResult);
  // CHECK-NEXT:mkdir 0
  // CHECK-NEXT:mkdir existing 5
  // CHECK-NEXT:chdir 0
  // CHECK-NEXT:TRUE
  // CHECK-NEXT:chdir .. 0
  // CHECK-NEXT:chdir missing 2
  assign(numbers, 'sub\data.bin');
  rewrite(numbers);
  for n := 1 to 10 do
    write(numbers, n);
  seek(numbers, 4);
  Truncate(numbers);
  report('truncate', IOResult);
  writeln(filesize(numbers), ' ', filepos(numbers), ' ', eof(numbers));
  for n := 1 to 3 do
    write(numbers, n * 10);
  close(numbers);
  Truncate(numbers);
  report('truncate closed', IOResult);
  // CHECK-NEXT:truncate 0
  // CHECK-NEXT:4 4 TRUE
  // CHECK-NEXT:truncate closed 103
  assign(notes, 'sub\other.bin');
  rewrite(notes);
  write(notes, 'replaced');
  close(notes);
  Rename(numbers, 'sub\other.bin');
  report('rename over a file', IOResult);
  reset(numbers);
  while not eof(numbers) do
  begin
    read(numbers, value);
    write(value, ' ')
  end;
  writeln;
  close(numbers);
  // CHECK-NEXT:rename over a file 0
  // CHECK-NEXT:1 2 3 4 10 20 30 
  assign(notes, 'sub\notes.txt');
  rewrite(notes);
  writeln(notes, 'kept');
  close(notes);
  Rename(notes, 'kept é.txt');
  report('rename text', IOResult);
  Rename(numbers, 'sub\none\moved.bin');
  report('rename into a missing folder', IOResult);
  RmDir('sub');
  report('rmdir not empty', IOResult);
  Erase(numbers);
  report('erase', IOResult);
  Erase(numbers);
  report('erase missing', IOResult);
  RmDir('sub');
  report('rmdir', IOResult);
  RmDir('sub');
  report('rmdir missing', IOResult);
  // CHECK-NEXT:rename text 0
  // CHECK-NEXT:rename into a missing folder 3
  // CHECK-NEXT:rmdir not empty 5
  // CHECK-NEXT:erase 0
  // CHECK-NEXT:erase missing 2
  // CHECK-NEXT:rmdir 0
  // CHECK-NEXT:rmdir missing 2
{$I+}
  MkDir('twice');
  MkDir('twice');
  writeln('not reached')
end.
// CHECK-NOT:not reached
