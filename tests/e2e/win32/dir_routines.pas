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
  f: file of LongInt;
  t: Text;
  i, v: LongInt;
  home, here: ShortString;
  long_home: AnsiString;

procedure report(const what: ShortString; error: LongInt);
begin
  writeln(what, ' ', error)
end;

begin
  GetDir(0, home);
  GetDir(0, long_home);
  report('getdir', IOResult);
  writeln(home = long_home, ' ', Copy(home, Length(home) - 3, 4), ' ', home[2] = ':');
  // CHECK:getdir 0
  // CHECK-NEXT:TRUE \run TRUE
  MkDir('sub');
  report('mkdir', IOResult);
  MkDir('sub');
  report('mkdir existing', IOResult);
  ChDir('sub');
  report('chdir', IOResult);
  GetDir(0, here);
  writeln(here = home + '\sub');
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
  assign(f, 'sub\data.bin');
  rewrite(f);
  for i := 1 to 10 do
    write(f, i);
  seek(f, 4);
  Truncate(f);
  report('truncate', IOResult);
  writeln(filesize(f), ' ', filepos(f), ' ', eof(f));
  for i := 1 to 3 do
    write(f, i * 10);
  close(f);
  Truncate(f);
  report('truncate closed', IOResult);
  // CHECK-NEXT:truncate 0
  // CHECK-NEXT:4 4 TRUE
  // CHECK-NEXT:truncate closed 103
  assign(t, 'sub\other.bin');
  rewrite(t);
  write(t, 'replaced');
  close(t);
  Rename(f, 'sub\other.bin');
  report('rename over a file', IOResult);
  reset(f);
  while not eof(f) do
  begin
    read(f, v);
    write(v, ' ')
  end;
  writeln;
  close(f);
  // CHECK-NEXT:rename over a file 0
  // CHECK-NEXT:1 2 3 4 10 20 30 
  assign(t, 'sub\notes.txt');
  rewrite(t);
  writeln(t, 'kept');
  close(t);
  Rename(t, 'kept é.txt');
  report('rename text', IOResult);
  Rename(f, 'sub\none\moved.bin');
  report('rename into a missing folder', IOResult);
  RmDir('sub');
  report('rmdir not empty', IOResult);
  Erase(f);
  report('erase', IOResult);
  Erase(f);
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
