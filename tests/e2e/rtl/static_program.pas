// A program stands on the library alone: the executable is static (no
// interpreter, no dynamic section), leaves no symbol undefined and holds
// none of a C library's, although it writes text, reads a file back, uses
// the heap through strings and handles an exception.
// REQUIRES: rtl || cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./static_program | FileCheck --check-prefix=OUT %s
// RUN: %{unoptimised} %{tool_prefix}readelf -lhW static_program | FileCheck --check-prefix=HEADERS %s
// RUN: %{unoptimised} %{tool_prefix}nm -u static_program | count 0
// RUN: %{unoptimised} %{tool_prefix}nm static_program > symbols.txt
// RUN: %{unoptimised} grep -q ' T PASCALMAIN$' symbols.txt
// RUN: %{unoptimised} not grep -E ' [A-Za-z] (__libc_|_IO_|__errno_location|__stack_chk_|(malloc|calloc|free|printf|puts|memcpy|memset|exit|_exit)(@|$))|GLIBC' symbols.txt
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./static_program | FileCheck --check-prefix=OUT %s
program static_program;
{$mode objkzr}

type
  EStop = class
  end;

var
  f: Text;
  s: AnsiString;

begin
  Assign(f, 'note.txt');
  Rewrite(f);
  WriteLn(f, 'kept ', 42);
  Close(f);
  Reset(f);
  ReadLn(f, s);
  Close(f);
  s := s + '!';
  try
    raise EStop.Create
  except
    on EStop do
      WriteLn(s)
  end
end.

// OUT: kept 42!
// HEADERS: Type: EXEC (Executable file)
// HEADERS-NOT: INTERP
// HEADERS-NOT: DYNAMIC
// HEADERS: LOAD
// HEADERS-NOT: INTERP
// HEADERS-NOT: DYNAMIC
