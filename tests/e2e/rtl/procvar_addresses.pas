// In modes delphi and tp `@` of a procedure variable is the routine it
// holds, as an untyped address: compared with nil on either side and with
// a routine's address, of variables, fields and var and const parameters;
// stored in a pointer and cast back to be called; `@@` is the address of
// the variable itself.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t -Mdelphi %s
// RUN: %run ./procvar_addresses | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mdelphi -O2 %s
// RUN: %run ./procvar_addresses | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mtp %s
// RUN: %run ./procvar_addresses | FileCheck --match-full-lines --strict-whitespace %s
// RUN: %rtl_qxc -FU%t -FE%t -Mtp -O2 %s
// RUN: %run ./procvar_addresses | FileCheck --match-full-lines --strict-whitespace %s
// CHECK:11001111111
// CHECK-NEXT:hello
// CHECK-NEXT:hello
// CHECK-NEXT:hello
// CHECK-NEXT:42
// CHECK-EMPTY:
program procvar_addresses;
type
  TP = procedure;
  PTP = ^TP;
  TF = function(x: integer): integer;
  TBox = record
    action: TP;
  end;
var
  p, r: TP;
  f: TF;
  q: pointer;
  pp: PTP;
  box: TBox;

procedure hello;
begin
  writeln('hello')
end;

function twice(x: integer): integer;
begin
  twice := 2 * x
end;

procedure flag(b: boolean);
begin
  if b then write('1') else write('0')
end;

procedure check(var v: TP; const c: TP);
begin
  flag(@v = nil); flag(@c <> nil)
end;

begin
  p := nil;
  flag(@p = nil); flag(nil = @p); flag(@p <> nil);
  p := hello;
  flag(@p = nil); flag(@p <> nil); flag(@p = @hello); flag(assigned(p));
  f := twice;
  flag(@f = @twice);
  box.action := nil;
  flag(@box.action = nil);
  check(box.action, p);
  writeln;
  q := @p;
  r := TP(q);
  r;
  pp := @@p;
  pp^;
  box.action := hello;
  q := @box.action;
  TP(q);
  writeln(f(21));
end.
