// The library's half of safecall, called here as the routines compiled
// on the processors whose safecall routines turn exceptions into results
// call it: the handler answers the result that the SafeCallException of
// the raising instance gives (which sees the exception and where it was
// raised), E_UNEXPECTED without an instance, and finishes the exception,
// freeing its object; the check lets success results pass and ends the
// program with run-time error 229 at its caller on a failure result.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./safecall_helpers | FileCheck --match-full-lines %s
// RUN: %run ./safecall_helpers fail > out 2> err; test $? -eq 229
// RUN: FileCheck --check-prefix=FAIL %s < out
// RUN: FileCheck --check-prefix=FAIL-ERR %s < err
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./safecall_helpers | FileCheck --match-full-lines %s
// FAIL: checking a failure
// FAIL-NOT: passed
// FAIL-ERR: Runtime error 229 at ${{[0-9A-F]+}}
program safecall_helpers;
{$mode objkzr}

type
  EWorse = class
    destructor Destroy; override;
  end;

  TServer = class
    code: HRESULT;
    function SafeCallException(exceptobject: TObject; exceptaddr: CodePointer): HRESULT; override;
  end;

var
  raised_at: CodePointer;

function safecall_handler(instance: TObject): HRESULT; external name 'KZR_SAFECALLHANDLER';
procedure safecall_check(res: HRESULT); external name 'KZR_SAFECALLCHECK';

destructor EWorse.Destroy;
begin
  writeln('exception freed');
  inherited Destroy;
end;

function TServer.SafeCallException(exceptobject: TObject; exceptaddr: CodePointer): HRESULT;
begin
  writeln('SafeCallException of ', exceptobject.ClassName, ', raised here ', exceptaddr = raised_at);
  Result := code;
end;

function handled(server: TServer): HRESULT;
begin
  Result := 0;
  try
    raised_at := @handled;
    raise EWorse.Create at raised_at;
  except
    Result := safecall_handler(server);
    writeln('exception left ', ExceptObject = nil);
  end;
end;

var
  server: TServer;
  res: HRESULT;

begin
  server := TServer.Create;
  server.code := 1;
  res := handled(server);
  writeln('result ', res);
  // CHECK: SafeCallException of EWorse, raised here TRUE
  // CHECK-NEXT: exception freed
  // CHECK-NEXT: exception left TRUE
  // CHECK-NEXT: result 1
  server.code := HRESULT(-2147467259);
  res := handled(server);
  writeln('result ', res);
  // CHECK-NEXT: SafeCallException of EWorse, raised here TRUE
  // CHECK-NEXT: exception freed
  // CHECK-NEXT: exception left TRUE
  // CHECK-NEXT: result -2147467259
  res := handled(nil);
  writeln('without an instance ', res = E_UNEXPECTED);
  // CHECK-NEXT: exception freed
  // CHECK-NEXT: exception left TRUE
  // CHECK-NEXT: without an instance TRUE
  safecall_check(0);
  safecall_check(1);
  safecall_check(High(LongInt));
  writeln('success results passed');
  // CHECK-NEXT: success results passed
  if ParamStr(1) = 'fail' then
  begin
    writeln('checking a failure');
    safecall_check(HRESULT(-2147467259));
    writeln('passed');
  end;
end.
