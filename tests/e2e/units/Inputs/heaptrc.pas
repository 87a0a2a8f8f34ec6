{ The heap-tracing unit of the tests: only the pointer check that checked
  dereferences call.  It counts the calls and keeps the last address it was
  given, for the program to ask. }
unit heaptrc;

interface

procedure CheckPointer(p: Pointer); public name 'KZR_CHECKPOINTER';
function checked_count: Int64;
function last_checked: Pointer;

implementation

var
  count: Int64;
  last: Pointer;

procedure CheckPointer(p: Pointer);
begin
  count := count + 1;
  last := p
end;

function checked_count: Int64;
begin
  checked_count := count
end;

function last_checked: Pointer;
begin
  last_checked := last
end;

end.
