// Without implicit exception frames a safecall routine reports success
// itself: its caller's check of the status finds 0 and the program goes on
// with the routine's result, where the status register once held what the
// body left in it and the check ended the program with run-time error 229.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./safecall_without_frames | FileCheck --match-full-lines %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./safecall_without_frames | FileCheck --match-full-lines %s
// CHECK: plain 415
// CHECK-NEXT: method 21
// CHECK-NEXT: done
program safecall_without_frames;
{$mode objkzr}
{$implicitexceptions off}

type
  TCounter = class
    base: LongInt;
    function Add(n: LongInt): LongInt; safecall;
  end;

function TCounter.Add(n: LongInt): LongInt; safecall;
begin
  Result := base + n;
end;

function Plain(n: LongInt): LongInt; safecall;
var
  i, sum: LongInt;
begin
  sum := 0;
  for i := 1 to n do
    sum := sum + i * 7 + 3;
  Result := sum;
end;

var
  c: TCounter;
begin
  writeln('plain ', Plain(10));
  c := TCounter.Create;
  c.base := 20;
  writeln('method ', c.Add(1));
  c.Free;
  writeln('done');
end.
