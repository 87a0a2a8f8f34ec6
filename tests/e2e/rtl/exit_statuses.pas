// How a program ends, as the shell sees it: each case (the program's
// parameter) ends in its own way, and the exit status and the first line
// on standard error are those of the table below.  A halt writes no report;
// the checks, the faults, an I/O error and an unhandled exception write
// "Runtime error N at $ADDRESS" with the address in as many hexadecimal
// digits as a pointer has, the exception its class name before that.
// Nothing after the failing statement runs.  The lowest Int64 divided by
// -1 is an overflow under {$Q+} and wraps around without it.  Built at the
// default level and at -O2, the same table holds.
// REQUIRES: rtl || cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./exit_statuses | FileCheck --check-prefix=NONE %s
// RUN: sh %{inputs}/exit_table.sh "%run ./exit_statuses" %{ptr_hex} %s
// RUN: FileCheck --check-prefix=EXCEPTION%{ptr_hex} %s < exception.err
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./exit_statuses | FileCheck --check-prefix=NONE %s
// RUN: sh %{inputs}/exit_table.sh "%run ./exit_statuses" %{ptr_hex} %s
// RUN: FileCheck --check-prefix=EXCEPTION%{ptr_hex} %s < exception.err
//
// The table: case, status, what standard error starts with ("-" for
// nothing at all, RUNERROR for the report of the status's number).
// TABLE: halt3 3 -
// TABLE: exitcode 9 -
// TABLE: range 201 RUNERROR
// TABLE: divzero 200 RUNERROR
// TABLE: modzero 200 RUNERROR
// TABLE: div64zero 200 RUNERROR
// TABLE: overflow64 215 RUNERROR
// TABLE: minint64div 215 RUNERROR
// TABLE: nilread 216 RUNERROR
// TABLE: nilwrite 216 RUNERROR
// TABLE: recursion 202 RUNERROR
// TABLE: readpastend 100 RUNERROR
// TABLE: notopen 103 RUNERROR
// TABLE: exception 217 An unhandled exception occurred at $
program exit_statuses;
{$mode objkzr}

type
  EBadThing = class
  end;
  PLongInt = ^LongInt;

var
  what: ShortString;
  zero, minus1, i: LongInt;
  big, minus1_64, zero64: Int64;
  p: PLongInt;
  f: Text;
  c: Char;
  a: array[1..4] of LongInt;

{$R+}
procedure store(index: LongInt);
begin
  a[index] := 1
end;
{$R-}

{$Q+}
function grow64(x: Int64): Int64;
begin
  grow64 := x * 2
end;

function quotient64(x, y: Int64): Int64;
begin
  quotient64 := x div y
end;
{$Q-}

function wrapped_quotient64(x, y: Int64): Int64;
begin
  wrapped_quotient64 := x div y
end;

{$S-}
function deep(n: LongInt): LongInt;
var
  pad: array[0..63] of LongInt;
begin
  pad[n and 63] := n;
  deep := deep(n + 1) + pad[(n + 1) and 63]
end;

begin
  zero := 0;
  zero64 := 0;
  minus1 := -1;
  minus1_64 := -1;
  big := Low(Int64);
  p := nil;
  if ParamCount = 0 then
  begin
    writeln('no case');
    writeln(wrapped_quotient64(big, minus1_64));
    Halt
  end;
  what := ParamStr(1);
  writeln('case ', what);
  if what = 'halt3' then
    Halt(3)
  else if what = 'exitcode' then
    ExitCode := 9
  else if what = 'range' then
    store(5)
  else if what = 'divzero' then
    i := 7 div zero
  else if what = 'modzero' then
    i := 7 mod zero
  else if what = 'div64zero' then
    big := 7 div zero64
  else if what = 'overflow64' then
    big := grow64(High(Int64))
  else if what = 'minint64div' then
    big := quotient64(big, minus1_64)
  else if what = 'nilread' then
    i := p^
  else if what = 'nilwrite' then
    p^ := 1
  else if what = 'recursion' then
    i := deep(0)
  else if what = 'readpastend' then
  begin
    Assign(f, 'empty.txt');
    Rewrite(f);
    Close(f);
    Reset(f);
    Read(f, c)
  end
  else if what = 'notopen' then
  begin
    Assign(f, 'never_opened.txt');
    WriteLn(f, 'text')
  end
  else if what = 'exception' then
    raise EBadThing.Create
  else
  begin
    writeln('unknown case');
    Halt(1)
  end;
  if what <> 'exitcode' then
    writeln('after ', what, i, big)
end.

// NONE: no case
// NONE-NEXT: -9223372036854775808
// NONE-NOT: {{.}}
// EXCEPTION16: {{^}}An unhandled exception occurred at ${{[0-9A-F]{16}:$}}
// EXCEPTION16-NEXT: {{^}}EBadThing{{$}}
// EXCEPTION16-NEXT: {{^}}Runtime error 217 at ${{[0-9A-F]{16}$}}
// EXCEPTION8: {{^}}An unhandled exception occurred at ${{[0-9A-F]{8}:$}}
// EXCEPTION8-NEXT: {{^}}EBadThing{{$}}
// EXCEPTION8-NEXT: {{^}}Runtime error 217 at ${{[0-9A-F]{8}$}}
