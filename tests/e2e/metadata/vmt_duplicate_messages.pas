// Two handlers of one class for the same message number or string: error
// 03145 names the label once each, at the second handler, the string table
// being collected first; labels that differ only in case are distinct.
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s prog.pas
// RUN: not %qxc -Cn -a prog.pas > out.txt
// RUN: FileCheck %s --input-file=out.txt --implicit-check-not=Duplicate
// CHECK: prog.pas(25,11) Error: Duplicate message label: "x"
// CHECK-NEXT: prog.pas(23,11) Error: Duplicate message label: "5"
program prog;
{$mode objkzr}

type
  TD = class
    procedure A(var msg); message 5;
    procedure B(var msg); message 5;
    procedure C(var msg); message 'x';
    procedure D(var msg); message 'x';
    procedure E(var msg); message 'X';
    procedure F(var msg); message 6;
  end;

procedure TD.A(var msg); begin end;
procedure TD.B(var msg); begin end;
procedure TD.C(var msg); begin end;
procedure TD.D(var msg); begin end;
procedure TD.E(var msg); begin end;
procedure TD.F(var msg); begin end;

begin
end.
