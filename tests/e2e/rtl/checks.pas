// Run-time errors of the checks (range, division by zero, overflow,
// stack), of faults (a nil pointer written through, the stack run out
// without the check), of an abstract method and of RunError: each failing
// case is its own build; the program ends with the error's number as its
// status, the report on standard error names the number and an address
// inside the routine that failed, and nothing after the failure runs.
// REQUIRES: rtl, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t %s
// RUN: %run ./checks > none.out 2> none.err
// RUN: FileCheck --check-prefix=NONE %s < none.out
// RUN: count 0 < none.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dRANGE %s
// RUN: %run ./checks > range.out 2> range.err; test $? -eq 201
// RUN: FileCheck --check-prefix=FIRED %s < range.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=201 %s < range.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks 'P$CHECKS_$$_STORE_BYTE$LONGINT' < range.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dDIVZERO %s
// RUN: %run ./checks > div.out 2> div.err; test $? -eq 200
// RUN: FileCheck --check-prefix=FIRED %s < div.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=200 %s < div.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks 'P$CHECKS_$$_DIVIDE$INT64$INT64$$INT64' < div.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dOVERFLOW %s
// RUN: %run ./checks > ovf.out 2> ovf.err; test $? -eq 215
// RUN: FileCheck --check-prefix=FIRED %s < ovf.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=215 %s < ovf.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks 'P$CHECKS_$$_ADD$INT64$INT64$$INT64' < ovf.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dSTACK %s
// RUN: %run ./checks > stack.out 2> stack.err; test $? -eq 202
// RUN: FileCheck --check-prefix=FIRED %s < stack.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=202 %s < stack.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks 'P$CHECKS_$$_DEEP$LONGINT' < stack.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dNILPTR %s
// RUN: %run ./checks > nil.out 2> nil.err; test $? -eq 216
// RUN: FileCheck --check-prefix=FIRED %s < nil.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=216 %s < nil.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks 'P$CHECKS_$$_STORE_THROUGH$PLONGINT' < nil.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dENDLESS %s
// RUN: %run ./checks > endless.out 2> endless.err; test $? -eq 202
// RUN: FileCheck --check-prefix=FIRED %s < endless.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=202 %s < endless.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks 'P$CHECKS_$$_ENDLESS$LONGINT' < endless.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dABSTRACT %s
// RUN: %run ./checks > abstract.out 2> abstract.err; test $? -eq 211
// RUN: FileCheck --check-prefix=FIRED %s < abstract.out
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=211 %s < abstract.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks main < abstract.err
// RUN: %rtl_qxc -Fi%{inputs} -FE%t -FU%t -dRUNERROR %s
// RUN: %run ./checks > run.out 2> run.err; test $? -eq 106
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=106 %s < run.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm checks main < run.err
program checks;
{$I say.inc}

var
  b: Byte;
  zero, r: Int64;

{$R+}
procedure store_byte(v: LongInt);
begin
  b := v
end;
{$R-}

function divide(x, y: Int64): Int64;
begin
  divide := x div y
end;

{$Q+}
function add(x, y: Int64): Int64;
begin
  add := x + y
end;
{$Q-}

var
  unwound: LongInt;

{$S+}
{ Recurses without end, each frame a kilobyte.  The store after the call
  keeps the call a call at every optimisation level (a call that ends the
  routine becomes a jump back to its start). }
procedure deep(n: LongInt);
var
  a: array[0..999] of Byte;
begin
  a[n mod 1000] := 1;
  deep(n + a[n mod 1000]);
  unwound := n
end;
{$S-}

{ The same without the check: the fault of the exhausted stack. }
procedure endless(n: LongInt);
var
  a: array[0..999] of Byte;
begin
  a[n mod 1000] := 1;
  endless(n + a[n mod 1000]);
  unwound := n
end;

type
  PLongInt = ^LongInt;

procedure store_through(p: PLongInt);
begin
  p^ := 1
end;

begin
  // The values at the edges pass each check.
  store_byte(255);
  store_byte(0);
  say('stored'); say_int(b); say(#10);
  zero := 0;
  r := divide(-9, 2);
  say('quotient'); say_int(r); say(#10);
  say('sum'); say_int(add(9223372036854775806, 1)); say(#10);
  say('before'#10);
{$ifdef RANGE}
  store_byte(256);
{$endif}
{$ifdef DIVZERO}
  r := divide(1, zero);
{$endif}
{$ifdef OVERFLOW}
  r := add(9223372036854775807, 1);
{$endif}
{$ifdef STACK}
  deep(0);
{$endif}
{$ifdef NILPTR}
  store_through(nil);
{$endif}
{$ifdef ENDLESS}
  endless(0);
{$endif}
{$ifdef ABSTRACT}
  AbstractError;
{$endif}
{$ifdef RUNERROR}
  RunError(106);
{$endif}
  say('after'#10)
end.

// NONE: stored 0
// NONE-NEXT: quotient -4
// NONE-NEXT: sum 9223372036854775807
// NONE-NEXT: before
// NONE-NEXT: after
// FIRED: before
// FIRED-NOT: after
// REPORT16: {{^}}Runtime error [[N]] at ${{[0-9A-F]{16}$}}
// REPORT8: {{^}}Runtime error [[N]] at ${{[0-9A-F]{8}$}}
