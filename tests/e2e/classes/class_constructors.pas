// Class constructors and class destructors of classes and records, in
// units and in the program: each unit's class constructors run before the
// statements of its initialization section, in unit order, the program's
// before its first statement; the class destructors run after the
// statements of each finalization section, before its variables are
// finalised, units in the reverse order.  A unit without initialization
// section gets one.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t %{inputs}/classinit_first.pas
// RUN: %rtl_qxc -Fu%t -FU%t %{inputs}/classinit_second.pas
// RUN: %rtl_qxc -Fu%t -FE%t -FU%t %s
// RUN: %run ./class_constructors > out 2> err
// RUN: FileCheck %s < out
// RUN: count 0 < err
program class_constructors;
{$mode delphi}
uses classinit_first, classinit_second;

type
  TLocal = class
  strict private
    class var FValue: Integer;
  public
    class constructor Create;
    class destructor Destroy;
    class function Value: Integer;
    class procedure Bump;
  end;

class constructor TLocal.Create;
begin
  FValue := TSecond.Copied * 2;
  writeln('program class constructor ', FValue);
end;

class destructor TLocal.Destroy;
begin
  writeln('program class destructor ', FValue);
end;

class function TLocal.Value: Integer;
begin
  Result := FValue;
end;

class procedure TLocal.Bump;
begin
  Inc(FValue);
end;

// CHECK:      first class constructor 0
// CHECK-NEXT: counter class constructor
// CHECK-NEXT: hidden class constructor
// CHECK-NEXT: first initialization 11 100
// CHECK-NEXT: second class constructor 12
// CHECK-NEXT: program class constructor 24
// CHECK-NEXT: main 24 11 12 100
// CHECK-NEXT: program class destructor 25
// CHECK-NEXT: second class destructor
// CHECK-NEXT: first finalization
// CHECK-NEXT: first class destructor 11
// CHECK-NEXT: counter class destructor 101
// CHECK-NOT: {{.}}
begin
  writeln('main ', TLocal.Value, ' ', TFirst.Ready, ' ', TSecond.Copied, ' ', TCounter.Start);
  TLocal.Bump;
  Inc(TCounter.Start);
end.
