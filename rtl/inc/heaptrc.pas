{ The unit that -gh loads: a memory manager over the system's heap that
  keeps every block it hands out on a list, with its size and the calls
  that asked for it, and at the end of the program reports the blocks
  never freed. }
unit heaptrc;

{$implicitexceptions off}
{$modeswitch result}

interface

{ The check that -gc compiles in front of a dereference: the nil pointer
  is run-time error 216 at the dereference. }
procedure CheckPointer(p: Pointer);

implementation

const
  { The calls a block remembers. }
  trace_depth = 8;
  { The word that marks a block of this unit's, where the system's heap
    keeps the check word of its own blocks (16 bytes in front of the data
    and one word into them), and the word of one freed. }
  trace_used = $48545243;
  trace_freed = $48544652;

type
  PTraceBlock = ^TTraceBlock;
  TTraceBlock = record
    Prev, Next: PTraceBlock;
    Size: PtrUInt;
    Calls: array[0..trace_depth - 1] of CodePointer;
  end;

const
  { The bytes in front of the data: the record, aligned to 16, then 16
    bytes whose second word is the mark. }
  trace_header = ((SizeOf(TTraceBlock) + 15) and not 15) + 16;

var
  { The manager this one works over, the blocks in use (the newest first),
    and the counts of the report. }
  old_manager: TMemoryManager;
  newest: PTraceBlock;
  allocated_blocks, allocated_bytes, freed_blocks, freed_bytes: PtrUInt;

function mark_of(p: Pointer): PPtrUInt;
begin
  Result := PPtrUInt(PtrUInt(p) - 16 + SizeOf(PtrUInt))
end;

function block_of(p: Pointer): PTraceBlock;
begin
  Result := PTraceBlock(PtrUInt(p) - trace_header)
end;

function trace_getmem(size: PtrUInt): Pointer;
var
  t: PTraceBlock;
  n: SizeInt;
begin
  { A size no heap holds is the old manager's error. }
  if size > PtrUInt(High(PtrInt)) - trace_header - 65536 then
  begin
    Result := old_manager.GetMem(size);
    exit
  end;
  t := PTraceBlock(old_manager.GetMem(size + trace_header));
  if t = nil then
  begin
    Result := nil;
    exit
  end;
  t^.Size := size;
  { The first return address is the one into the system's heap. }
  n := CaptureBacktrace(1, trace_depth, @t^.Calls[0]);
  while n < trace_depth do
  begin
    t^.Calls[n] := nil;
    n := n + 1
  end;
  t^.Prev := nil;
  t^.Next := newest;
  if newest <> nil then
    newest^.Prev := t;
  newest := t;
  allocated_blocks := allocated_blocks + 1;
  allocated_bytes := allocated_bytes + size;
  Result := Pointer(PtrUInt(t) + trace_header);
  mark_of(Result)^ := trace_used
end;

{ A block without the mark is the old manager's: one it handed out before
  this unit started, or none at all, which it tells. }
function trace_freemem(p: Pointer): PtrUInt;
var
  t: PTraceBlock;
begin
  if mark_of(p)^ <> trace_used then
  begin
    Result := old_manager.FreeMem(p);
    exit
  end;
  mark_of(p)^ := trace_freed;
  t := block_of(p);
  if t^.Prev <> nil then
    t^.Prev^.Next := t^.Next
  else
    newest := t^.Next;
  if t^.Next <> nil then
    t^.Next^.Prev := t^.Prev;
  freed_blocks := freed_blocks + 1;
  freed_bytes := freed_bytes + t^.Size;
  Result := t^.Size;
  old_manager.FreeMem(t)
end;

function trace_memsize(p: Pointer): PtrUInt;
begin
  if mark_of(p)^ = trace_used then
    Result := old_manager.MemSize(block_of(p)) - trace_header
  else
    Result := old_manager.MemSize(p)
end;

procedure CheckPointer(p: Pointer); public name 'KZR_CHECKPOINTER';
begin
  if p = nil then
    kzr_runerror_at(reAccessViolation, kzr_caller_address)
end;

{ The report on standard error: the counts, then every block not freed,
  the oldest first, with its size and the calls that asked for it. }
procedure report;
var
  t: PTraceBlock;
  blocks, bytes: PtrUInt;
  i: LongInt;
  saved: LongInt;
begin
  saved := InOutRes;
  InOutRes := 0;
  blocks := 0;
  bytes := 0;
  t := newest;
  while t <> nil do
  begin
    blocks := blocks + 1;
    bytes := bytes + t^.Size;
    if t^.Next = nil then
      break;
    t := t^.Next
  end;
  writeln(stderr, 'Heap dump by heaptrc unit');
  writeln(stderr, allocated_blocks, ' memory blocks allocated : ', allocated_bytes);
  writeln(stderr, freed_blocks, ' memory blocks freed     : ', freed_bytes);
  writeln(stderr, blocks, ' unfreed memory blocks : ', bytes);
  while t <> nil do
  begin
    writeln(stderr, 'Call trace for block $', HexStr(Pointer(PtrUInt(t) + trace_header)), ' size ', t^.Size);
    i := 0;
    while (i < trace_depth) and (t^.Calls[i] <> nil) do
    begin
      writeln(stderr, BackTraceStrFunc(t^.Calls[i]));
      i := i + 1
    end;
    t := t^.Prev
  end;
  flush(stderr);
  InOutRes := saved
end;

procedure install;
var
  m: TMemoryManager;
begin
  GetMemoryManager(old_manager);
  m.GetMem := @trace_getmem;
  m.FreeMem := @trace_freemem;
  m.MemSize := @trace_memsize;
  SetMemoryManager(m)
end;

initialization
  install;

finalization
  report;
end.
