// The folders and names of files: GetDir into both string kinds, MkDir,
// ChDir and RmDir (short and ansi names), Erase, Rename and Truncate of
// typed and text files, and their I/O errors under {$I-}: a missing file or
// folder 2, a path through a file 3, a folder that exists or is not empty
// 5, Truncate of a closed file 103; an error stops the operations after it
// until IOResult takes it.  Under {$I+} the errors are run-time errors:
// Erase of a missing file 2, MkDir of a folder that exists 5, Truncate of
// a closed file 103.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t/run && cd %t/run
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run %t/dir_routines | FileCheck --match-full-lines --strict-whitespace %s
// RUN: test ! -e sub && test -e kept.txt
// RUN: cd %t && rm -rf run && mkdir run && cd run && %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run %t/dir_routines | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -dERASE_MISSING -FE%t -FU%t -o%t/erase_missing %s
// RUN: not %run %t/erase_missing 2> erase.err
// RUN: FileCheck --check-prefix=ERASE %s < erase.err
// ERASE:Runtime error 2 at ${{[0-9A-F]+}}
// RUN: %rtl_qxc -dMKDIR_TWICE -FE%t -FU%t -o%t/mkdir_twice %s
// RUN: not %run %t/mkdir_twice 2> mkdir.err
// RUN: FileCheck --check-prefix=MKDIR %s < mkdir.err
// MKDIR:Runtime error 5 at ${{[0-9A-F]+}}
// RUN: %rtl_qxc -dTRUNCATE_CLOSED -FE%t -FU%t -o%t/truncate_closed %s
// RUN: not %run %t/truncate_closed 2> truncate.err
// RUN: FileCheck --check-prefix=TRUNCATE %s < truncate.err
// TRUNCATE:Runtime error 103 at ${{[0-9A-F]+}}
program dir_routines;
{$if not defined(ERASE_MISSING) and not defined(MKDIR_TWICE) and not defined(TRUNCATE_CLOSED)}{$I-}{$endif}
var
  f: file of LongInt;
  t: Text;
  i, v: LongInt;
  home, here: ShortString;
  long_home: AnsiString;
  name: AnsiString;

{ The error of the operation before, named. }
procedure report(const what: ShortString);
var
  r: LongInt;
begin
  r := IOResult;
  writeln(what, ' ', r);
end;

begin
{$if defined(ERASE_MISSING)}
  assign(f, 'missing.bin');
  Erase(f);
{$elseif defined(MKDIR_TWICE)}
  MkDir('twice');
  MkDir('twice');
{$elseif defined(TRUNCATE_CLOSED)}
  assign(f, 'closed.bin');
  Truncate(f);
{$else}
  GetDir(0, home);
  GetDir(0, long_home);
  report('getdir');
  // CHECK:getdir 0
  writeln(home = long_home, ' ', Copy(home, Length(home) - 3, 4));
  // CHECK-NEXT:TRUE /run
  MkDir('sub');
  report('mkdir');
  // CHECK-NEXT:mkdir 0
  MkDir('sub');
  report('mkdir existing');
  // CHECK-NEXT:mkdir existing 5
  ChDir('sub');
  report('chdir');
  // CHECK-NEXT:chdir 0
  GetDir(0, here);
  writeln(here = home + '/sub');
  // CHECK-NEXT:TRUE
  ChDir('..');
  report('chdir ..');
  // CHECK-NEXT:chdir .. 0
  ChDir('nowhere');
  report('chdir missing');
  // CHECK-NEXT:chdir missing 2
  { A failed operation stops the next ones until IOResult. }
  ChDir('nowhere');
  ChDir('sub');
  report('chdir after an error');
  // CHECK-NEXT:chdir after an error 2
  GetDir(0, here);
  writeln(here = home);
  // CHECK-NEXT:TRUE

  assign(f, 'sub/data.bin');
  rewrite(f);
  for i := 1 to 10 do write(f, i);
  seek(f, 4);
  Truncate(f);
  report('truncate');
  // CHECK-NEXT:truncate 0
  writeln(filesize(f), ' ', filepos(f), ' ', eof(f));
  // CHECK-NEXT:4 4 TRUE
  write(f, 99);
  seek(f, 0);
  Truncate(f);
  writeln(filesize(f));
  // CHECK-NEXT:0
  for i := 1 to 3 do write(f, i * 10);
  close(f);
  Truncate(f);
  report('truncate closed');
  // CHECK-NEXT:truncate closed 103
  ChDir('sub/data.bin');
  report('chdir into a file');
  // CHECK-NEXT:chdir into a file 3
  Rename(f, 'sub/moved.bin');
  report('rename');
  // CHECK-NEXT:rename 0
  reset(f);
  report('reset renamed');
  // CHECK-NEXT:reset renamed 0
  while not eof(f) do
  begin
    read(f, v);
    write(v, ' ');
  end;
  writeln;
  // CHECK-NEXT:10 20 30 
  close(f);
  assign(t, 'sub/notes.txt');
  rewrite(t);
  writeln(t, 'kept');
  close(t);
  Rename(t, 'kept.txt');
  report('rename text');
  // CHECK-NEXT:rename text 0
  reset(t);
  readln(t, name);
  close(t);
  writeln(name);
  // CHECK-NEXT:kept
  Rename(f, 'sub/none/moved.bin');
  report('rename into a missing folder');
  // CHECK-NEXT:rename into a missing folder 2
  RmDir('sub');
  report('rmdir not empty');
  // CHECK-NEXT:rmdir not empty 5
  Erase(f);
  report('erase');
  // CHECK-NEXT:erase 0
  Erase(f);
  report('erase missing');
  // CHECK-NEXT:erase missing 2
  assign(t, 'sub/none/notes.txt');
  Erase(t);
  report('erase text in a missing folder');
  // CHECK-NEXT:erase text in a missing folder 2
  RmDir('sub');
  report('rmdir');
  // CHECK-NEXT:rmdir 0
  RmDir('sub');
  report('rmdir missing');
  // CHECK-NEXT:rmdir missing 2
  { Ansi names and paths longer than a short string. }
  name := 'a folder with a long name, ' + StringOfChar('x', 150);
  MkDir(name);
  MkDir(name + '/' + name);
  ChDir(name + '/' + name);
  GetDir(0, long_home);
  ChDir('../..');
  RmDir(name + '/' + name);
  RmDir(name);
  report('long ansi names');
  // CHECK-NEXT:long ansi names 0
  writeln(Length(long_home) > 255, ' ', Copy(long_home, Length(long_home) - 2, 3));
  // CHECK-NEXT:TRUE xxx
{$endif}
end.
