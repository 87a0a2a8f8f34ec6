// On i386 a safecall routine turns an exception that leaves it into its
// result: its locals are finalised, the SafeCallException of its instance
// gives the result (E_UNEXPECTED for a routine that is no method, and for
// a class method, which has no instance to ask), the
// exception is finished and the caller goes on; the caller's check of the
// result ends the program with run-time error 229 at the call when it is
// a failure.  Results of calls that do not raise are their values.
// REQUIRES: rtl, cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./safecall_results | FileCheck --match-full-lines %s
// RUN: %run ./safecall_results method > out 2> err; test $? -eq 229
// RUN: FileCheck --check-prefix=FAILED %s < err
// RUN: %run ./safecall_results plain > out 2> err; test $? -eq 229
// RUN: FileCheck --check-prefix=FAILED %s < err
// RUN: %run ./safecall_results class > out 2> err; test $? -eq 229
// RUN: FileCheck --check-prefix=FAILED %s < err
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./safecall_results | FileCheck --match-full-lines %s
// FAILED: Runtime error 229 at ${{[0-9A-F]+}}
program safecall_results;
{$mode objkzr}

type
  IWorker = interface
    ['{5BDB7DF4-46AF-42CE-8255-2F927FDDED99}']
    function Half(n: LongInt): LongInt; safecall;
  end;

  TWorker = class(TInterfacedObject, IWorker)
    code: HRESULT;
    function Half(n: LongInt): LongInt; safecall;
    function SafeCallException(exceptobject: TObject; exceptaddr: CodePointer): HRESULT; override;
    class function Twice(n: LongInt): LongInt; safecall;
  end;

  EOdd = class
    destructor Destroy; override;
  end;

  TNote = record
    text: AnsiString;
  end;

destructor EOdd.Destroy;
begin
  writeln('exception freed');
  inherited Destroy;
end;

function TWorker.Half(n: LongInt): LongInt; safecall;
var
  note: TNote;
begin
  note.text := 'working';
  if odd(n) then raise EOdd.Create;
  Result := n div 2;
end;

function TWorker.SafeCallException(exceptobject: TObject; exceptaddr: CodePointer): HRESULT;
begin
  writeln('SafeCallException of ', exceptobject.ClassName);
  Result := code;
end;

class function TWorker.Twice(n: LongInt): LongInt; safecall;
begin
  if n < 0 then raise EOdd.Create;
  Result := 2 * n;
end;

function Plain(n: LongInt): LongInt; safecall;
begin
  if n < 0 then raise EOdd.Create;
  Result := n + 1;
end;

var
  w: TWorker;
  i: IWorker;
  r: LongInt;

begin
  r := 0;
  w := TWorker.Create;
  i := w;
  writeln('half of 8 ', i.Half(8), ', plain ', Plain(1), ', twice ', TWorker.Twice(4));
  // CHECK: half of 8 4, plain 2, twice 8
  w.code := S_FALSE;
  try
    r := i.Half(3);
    writeln('went on after the exception');
  except
    writeln('the exception reached the caller');
  end;
  // CHECK-NEXT: SafeCallException of EOdd
  // CHECK-NEXT: exception freed
  // CHECK-NEXT: went on after the exception
  w.code := HRESULT(-2147467259);
  if ParamStr(1) = 'method' then r := i.Half(5);
  if ParamStr(1) = 'plain' then r := Plain(-1);
  if ParamStr(1) = 'class' then r := TWorker.Twice(-1);
  writeln('done');
  // CHECK-NEXT: done
end.
