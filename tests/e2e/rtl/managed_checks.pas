// The checks of method calls, indexes and assertions: each failing case is
// its own build and ends the program with its run-time error (the report
// names an address in the routine that failed) after what ran before it.
// Under {$R+} a virtual call through a table that is no class's is error
// 210 (a nil instance too), an index outside an ansi string or a dynamic
// array 201; -CR also checks that the instance's class derives from the
// one the call was compiled for (219).  A failing Assert writes its
// message (or "Assertion failed"), file and line and ends with 227;
// without {$C+} it does nothing.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./managed_checks 2>&1 | FileCheck --check-prefix=NONE %s
// RUN: %rtl_qxc -FE%t -FU%t -O2 -dASSERT -dOFF %s
// RUN: %run ./managed_checks 2>&1 | FileCheck --check-prefix=NONE %s
// RUN: %rtl_qxc -FE%t -FU%t -dBADTABLE %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 210
// RUN: FileCheck --check-prefix=FIRED %s < out
// RUN: FileCheck --check-prefix=REPORT -DN=210 %s < err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm managed_checks 'P$MANAGED_CHECKS_$$_CALL_HELLO$TBASE' < err
// RUN: %rtl_qxc -FE%t -FU%t -O2 -dNILCALL %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 210
// RUN: FileCheck --check-prefix=FIRED %s < out
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm managed_checks 'P$MANAGED_CHECKS_$$_CALL_HELLO$TBASE' < err
// RUN: %rtl_qxc -FE%t -FU%t -CR -dBADTABLE %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 210
// RUN: %rtl_qxc -FE%t -FU%t -CR -dOTHERCLASS %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 219
// RUN: FileCheck --check-prefix=FIRED %s < out
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm managed_checks 'P$MANAGED_CHECKS_$$_CALL_HELLO$TBASE' < err
// RUN: %rtl_qxc -FE%t -FU%t -dSTRHIGH %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < out
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm managed_checks 'P$MANAGED_CHECKS_$$_CHAR_AT$ANSISTRING$LONGINT$$CHAR' < err
// RUN: %rtl_qxc -FE%t -FU%t -O2 -dSTRZERO %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 201
// RUN: %rtl_qxc -FE%t -FU%t -dSTREMPTY %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 201
// RUN: %rtl_qxc -FE%t -FU%t -dARRHIGH %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < out
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm managed_checks 'P$MANAGED_CHECKS_$$_STORE_AT$TINTS$LONGINT' < err
// RUN: %rtl_qxc -FE%t -FU%t -O2 -dARRNEG %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 201
// RUN: %rtl_qxc -FE%t -FU%t -dASSERT %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 227
// RUN: FileCheck --check-prefix=FIRED %s < out
// RUN: FileCheck --check-prefix=ASSERT %s < err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm managed_checks 'P$MANAGED_CHECKS_$$_CHECK$LONGINT' < err
// RUN: %rtl_qxc -FE%t -FU%t -O2 -dASSERTBARE %s
// RUN: %run ./managed_checks > out 2> err; test $? -eq 227
// RUN: FileCheck --check-prefix=BARE %s < err
program managed_checks;
{$mode objkzr}
{$R+}
{$ifndef OFF}
{$C+}
{$endif}

type
  TBase = class
    procedure Hello; virtual;
  end;
  TOther = class
    a, b: Int64;
    procedure Other; virtual;
  end;
  TInts = array of LongInt;

procedure TBase.Hello;
begin
  writeln('hello');
end;

procedure TOther.Other;
begin
end;

procedure call_hello(b: TBase);
begin
  b.Hello;
end;

function char_at(const s: AnsiString; i: LongInt): Char;
begin
  char_at := s[i];
end;

procedure store_at(var a: TInts; i: LongInt);
begin
  a[i] := i;
end;

procedure check(n: LongInt);
begin
  Assert(n > 0, 'n must be positive');
// ASSERT: {{^}}n must be positive (managed_checks.pas, line [[#@LINE-1]]).
end;

var
  b: TBase;
  a: TInts;
  junk: array[0..3] of Int64;
  s: AnsiString;
  n: LongInt;
begin
  // What is inside passes every check.
  call_hello(TBase.Create);
  s := 'abc';
  writeln(char_at(s, 1), char_at(s, 3));
  setlength(a, 3);
  store_at(a, 0);
  store_at(a, 2);
  check(1);
  writeln('before');
{$ifdef BADTABLE}
  junk[0] := 0;
  call_hello(TBase(@junk));
{$endif}
{$ifdef NILCALL}
  call_hello(nil);
{$endif}
{$ifdef OTHERCLASS}
  call_hello(TBase(Pointer(TOther.Create)));
{$endif}
{$ifdef STRHIGH}
  char_at(s, 4);
{$endif}
{$ifdef STRZERO}
  char_at(s, 0);
{$endif}
{$ifdef STREMPTY}
  char_at('', 1);
{$endif}
{$ifdef ARRHIGH}
  store_at(a, 3);
{$endif}
{$ifdef ARRNEG}
  store_at(a, -1);
{$endif}
{$ifdef ASSERT}
  check(0);
{$endif}
{$ifdef ASSERTBARE}
  n := 2;
  Assert(n = 3);
// BARE: {{^}}Assertion failed (managed_checks.pas, line [[#@LINE-1]]).
{$endif}
  writeln('after');
end.

// NONE: hello
// NONE-NEXT: ac
// NONE-NEXT: before
// NONE-NEXT: after
// FIRED: before
// FIRED-NOT: after
// REPORT: {{^}}Runtime error [[N]] at ${{[0-9A-F]+$}}
// ASSERT-NEXT: {{^}}Runtime error 227 at ${{[0-9A-F]+$}}
