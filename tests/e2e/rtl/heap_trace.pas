// The unit heaptrc, which -gh loads: at the end it reports on standard
// error the blocks allocated and freed and every block never freed, with
// its size and the calls that asked for it (named by file and line with
// -gl).  A program that leaks two blocks (GetMem and New) among strings,
// dynamic arrays, objects and exceptions that it frees reports two; one
// that frees everything reports none.  The heap keeps working under it:
// strings grow in place (MemSize), a block freed twice and one the heap
// never handed out are run-time error 204; with -gc a nil pointer is
// caught before it is dereferenced (216, its line named).
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -gh -FE%t -FU%t %s
// RUN: %run ./heap_trace 2> leak.err | FileCheck --check-prefix=OUT %s
// RUN: FileCheck --check-prefix=LEAK --match-full-lines %s < leak.err
// RUN: %run ./heap_trace clean 2> clean.err | FileCheck --check-prefix=OUT %s
// RUN: FileCheck --check-prefix=CLEAN --match-full-lines %s < clean.err
// RUN: not %run ./heap_trace twice 2> twice.err
// RUN: FileCheck --check-prefix=TWICE %s < twice.err
// RUN: not %run ./heap_trace foreign 2> foreign.err
// RUN: FileCheck --check-prefix=FOREIGN %s < foreign.err
// RUN: %rtl_qxc -O2 -gh -gl -FE%t -FU%t %s
// RUN: %run ./heap_trace 2> lines.err | FileCheck --check-prefix=OUT %s
// RUN: FileCheck --check-prefixes=LEAK,LINES --match-full-lines %s < lines.err
// RUN: %run ./heap_trace clean 2> clean.err | FileCheck --check-prefix=OUT %s
// RUN: FileCheck --check-prefix=CLEAN --match-full-lines %s < clean.err
// RUN: %rtl_qxc -gh -gl -gc -FE%t -FU%t %s
// RUN: not %run ./heap_trace nil 2> nil.err
// RUN: FileCheck --check-prefix=NIL --match-full-lines %s < nil.err
// OUT:300 1000 done
// CLEAN:Heap dump by heaptrc unit
// CLEAN-NEXT:{{[0-9]+}} memory blocks allocated : {{[0-9]+}}
// CLEAN-NEXT:{{[0-9]+}} memory blocks freed     : {{[0-9]+}}
// CLEAN-NEXT:0 unfreed memory blocks : 0
// CLEAN-EMPTY:
// TWICE:Runtime error 204 at ${{[0-9A-F]+}}
// FOREIGN:Runtime error 204 at ${{[0-9A-F]+}}
program heap_trace;
{$mode objkzr}
type
  PPair = ^TPair;
  TPair = record
    a, b: LongInt;
  end;
  TNode = class
    name: AnsiString;
    next: TNode;
  end;
  EFailed = class
  end;
var
  p: Pointer;
  pair: PPair;
  s: AnsiString;
  a: array of LongInt;
  node, first: TNode;
  i: LongInt;
  buffer: array[0..63] of Byte;

procedure work;
begin
  s := '';
  for i := 1 to 300 do s := s + 'x';
  SetLength(a, 1000);
  first := nil;
  for i := 1 to 50 do
  begin
    node := TNode.Create;
    node.name := 'node';
    node.next := first;
    first := node;
  end;
  while first <> nil do
  begin
    node := first.next;
    first.Free;
    first := node;
  end;
  try
    raise EFailed.Create;
  except
    on EFailed do ;
  end;
  writeln(Length(s), ' ', Length(a), ' done');
  s := '';
  a := nil;
end;

begin
  work;
  if ParamStr(1) = 'clean' then
    exit;
  if ParamStr(1) = 'twice' then
  begin
    GetMem(p, 8);
    FreeMem(p);
    FreeMem(p);
  end;
  if ParamStr(1) = 'foreign' then
    FreeMem(@buffer[32]);
  if ParamStr(1) = 'nil' then
  begin
    pair := nil;
    pair^.a := 1;
    // NIL:Runtime error 216 at $[[ADDRESS:[0-9A-F]+]]
    // NIL-NEXT:  $[[ADDRESS]]  heap_trace.pas:[[#@LINE-2]]
  end;
  GetMem(p, 10);
  // LEAK:Heap dump by heaptrc unit
  // LEAK-NEXT:{{[0-9]+}} memory blocks allocated : {{[0-9]+}}
  // LEAK-NEXT:{{[0-9]+}} memory blocks freed     : {{[0-9]+}}
  // LEAK-NEXT:2 unfreed memory blocks : 18
  // LEAK-NEXT:Call trace for block ${{[0-9A-F]+}} size 10
  // LINES:  ${{[0-9A-F]+}}  heap_trace.pas:[[#@LINE-6]]
  New(pair);
  // LEAK:Call trace for block ${{[0-9A-F]+}} size 8
  // LINES:  ${{[0-9A-F]+}}  heap_trace.pas:[[#@LINE-2]]
  // LEAK-NOT:Call trace
end.
