// `inherited Name<T>` calls the parent's generic method specialised, not
// the derived class's method of the same name; the objkzr mode writes it
// `inherited specialize Name<T>`.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./generic_inherited | FileCheck %s
// CHECK: 12 102
// RUN: %rtl_qxc -FE%t -FU%t %{inputs}/generic_inherited_objkzr.pas
// RUN: %run ./generic_inherited_objkzr | FileCheck %s --check-prefix=OBJKZR
// OBJKZR: 12
program generic_inherited;
{$mode delphi}
type
  TBase = class
    function Pick<T>(a, b: T): T;
  end;
  TDerived = class(TBase)
    function Pick<T>(a, b: T): T;
    function Both(a, b: LongInt): LongInt;
    function BothWords(a, b: Word): Word;
  end;
function TBase.Pick<T>(a, b: T): T;
begin
  result := b;
end;
function TDerived.Pick<T>(a, b: T): T;
begin
  result := a;
end;
function TDerived.Both(a, b: LongInt): LongInt;
begin
  result := Pick<LongInt>(a, b) * 10 + inherited Pick<LongInt>(a, b);
end;
function TDerived.BothWords(a, b: Word): Word;
begin
  result := inherited Pick<Word>(a, b) + Pick<Word>(a, b) * 100;
end;
var
  d: TDerived;
begin
  d := TDerived.Create;
  writeln(d.Both(1, 2), ' ', d.BothWords(1, 2));
  d.Free;
end.
