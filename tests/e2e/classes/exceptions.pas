// Exceptions at run time: handlers tried in order, else, a bare raise,
// raises from nested calls and from inside handlers, exit through two
// nested finally blocks (inner first), break and continue out of a
// try/except and an on-handler in a loop, ansi-string locals freed on the
// exception path, and locals changed in the protected block seen changed
// in the handler and after the finally block, also at -O2.  An exception
// no handler takes ends with 217.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./exceptions > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -FE%t -FU%t -O2 %s
// RUN: %run ./exceptions > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
// RUN: %rtl_qxc -FE%t -FU%t -dUNHANDLED %s
// RUN: %run ./exceptions > out 2> err; test $? -eq 217
// RUN: FileCheck --check-prefix=UNHANDLED %s < err
// RUN: FileCheck --check-prefix=BEFORE %s < out
program exceptions;
{$mode objkzr}

type
  EBase = class
    code: LongInt;
    constructor Create(c: LongInt);
    destructor Destroy; override;
  end;
  EFirst = class(EBase);
  ESecond = class(EBase);
  EChild = class(EFirst);

constructor EBase.Create(c: LongInt);
begin
  code := c
end;

destructor EBase.Destroy;
begin
  writeln('  freed ', ClassName, ' ', code);
  inherited Destroy
end;

procedure raise_at(depth: LongInt; e: EBase);
begin
  if depth = 0 then
    raise e;
  raise_at(depth - 1, e)
end;

procedure classify(e: EBase);
begin
  try
    raise_at(3, e)
  except
    on x: EChild do
      writeln('child ', x.code);
    on x: EFirst do
      writeln('first ', x.code);
    on ESecond do
      writeln('second')
  else
    writeln('other')
  end
end;

procedure reraise_inner;
begin
  try
    raise EFirst.Create(7)
  except
    on e: EFirst do
    begin
      writeln('inner saw ', e.code);
      raise
    end
  end
end;

procedure raise_in_handler;
begin
  try
    raise EFirst.Create(1)
  except
    on EFirst do
      raise ESecond.Create(2)
  end
end;

procedure two_finally;
begin
  try
    try
      writeln('body');
      exit;
      writeln('not reached');
    finally
      writeln('inner finally')
    end;
    writeln('not reached either')
  finally
    writeln('outer finally')
  end
end;

procedure loops;
var
  i: LongInt;
begin
  for i := 1 to 5 do
  begin
    try
      if i = 2 then
        continue;
      if i = 4 then
        break;
      writeln('try ', i)
    except
      writeln('not raised')
    end
  end;
  writeln('after first loop ', i);
  for i := 1 to 5 do
  begin
    try
      raise EBase.Create(i)
    except
      on e: EBase do
      begin
        if i = 2 then
          continue;
        if i = 4 then
          break;
        writeln('handled ', e.code)
      end
    end
  end;
  writeln('after second loop ', i)
end;

var
  kept: PtrUInt;

function joined(const a, b: AnsiString): AnsiString;
begin
  Result := a + b
end;

{ The string local lives on the heap; raising leaves its routine through
  the implicit frame, which releases it. }
procedure with_string(const a: AnsiString);
var
  s: AnsiString;
begin
  s := joined(a, '-tail');
  kept := PtrUInt(Pointer(s));
  raise EBase.Create(Length(s))
end;

procedure string_freed;
var
  s: AnsiString;
begin
  try
    with_string('some text that is long enough')
  except
    on e: EBase do
      writeln('string of ', e.code)
  end;
  { The freed block is the next one of its size handed out. }
  s := joined('some text that is long enough', '-tail');
  writeln('reused ', PtrUInt(Pointer(s)) = kept)
end;

procedure locals_seen;
var
  n: LongInt;
begin
  n := 1;
  try
    n := 2;
    raise EBase.Create(0)
  except
    on EBase do
      writeln('handler sees ', n)
  end;
  n := 3;
  try
    n := 4
  finally
    writeln('finally sees ', n)
  end;
  writeln('after sees ', n)
end;

begin
  // CHECK: first 1
  // CHECK-NEXT: freed EFirst 1
  // CHECK-NEXT: child 2
  // CHECK-NEXT: freed EChild 2
  // CHECK-NEXT: second
  // CHECK-NEXT: freed ESecond 3
  // CHECK-NEXT: other
  // CHECK-NEXT: freed EBase 4
  classify(EFirst.Create(1));
  classify(EChild.Create(2));
  classify(ESecond.Create(3));
  classify(EBase.Create(4));
  // CHECK-NEXT: inner saw 7
  // CHECK-NEXT: outer saw 7
  // CHECK-NEXT: freed EFirst 7
  try
    reraise_inner
  except
    on e: EBase do
      writeln('outer saw ', e.code)
  end;
  // CHECK-NEXT: freed EFirst 1
  // CHECK-NEXT: nested ESecond 2
  // CHECK-NEXT: freed ESecond 2
  try
    raise_in_handler
  except
    on e: EBase do
      writeln('nested ', e.ClassName, ' ', e.code)
  end;
  // CHECK-NEXT: body
  // CHECK-NEXT: inner finally
  // CHECK-NEXT: outer finally
  two_finally;
  // CHECK-NEXT: try 1
  // CHECK-NEXT: try 3
  // CHECK-NEXT: after first loop 4
  // CHECK-NEXT: handled 1
  // CHECK-NEXT: freed EBase 1
  // CHECK-NEXT: freed EBase 2
  // CHECK-NEXT: handled 3
  // CHECK-NEXT: freed EBase 3
  // CHECK-NEXT: freed EBase 4
  // CHECK-NEXT: after second loop 4
  loops;
  // CHECK-NEXT: string of 34
  // CHECK-NEXT: freed EBase 34
  // CHECK-NEXT: reused TRUE
  string_freed;
  // CHECK-NEXT: handler sees 2
  // CHECK-NEXT: freed EBase 0
  // CHECK-NEXT: finally sees 4
  // CHECK-NEXT: after sees 4
  locals_seen;
  // CHECK-NEXT: freed EBase 5
  // CHECK-NEXT: empty else
  // CHECK-NEXT: end
  try
    raise EBase.Create(5)
  except
    on ESecond do
      writeln('not this one')
  else
  end;
  writeln('empty else');
  writeln('end');
{$ifdef UNHANDLED}
  // BEFORE: end
  raise ESecond.Create(9);
{$endif}
end.
// UNHANDLED: An unhandled exception occurred at $
// UNHANDLED-NEXT: ESecond
// UNHANDLED-NEXT: Runtime error 217 at $
