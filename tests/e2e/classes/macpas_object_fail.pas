// A constructor of a mode-macpas object (a class) that fails answers nil;
// one that does not gives its instance.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./macpas_object_fail > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
program macpas_object_fail;
{$mode macpas}

type
  TBare = object
    n: LongInt;
    constructor Create(ok: Boolean);
  end;

constructor TBare.Create(ok: Boolean);
begin
  if not ok then
    fail;
  n := 4
end;

var
  b: TBare;
begin
  b := TBare.Create(false);
  // CHECK: nil TRUE
  writeln('nil ', b = nil);
  b := TBare.Create(true);
  // CHECK-NEXT: ok 4
  writeln('ok ', b.n);
  b.Free
end.
