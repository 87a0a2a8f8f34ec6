// Stack checking ({$S+}) tells the checker each routine's frame before the
// frame is made.  A routine whose locals need more than the library's stack
// limit (8 MiB less 64 KiB) below the entry's stack ends in run-time error
// 202 before it runs, although its frame would still fit into the system's
// 8 MiB stack; a routine of a megabyte runs.  When the checker was told a
// frame of 0 (i386 and PowerPC64), the large routine ran.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./stack_check > out 2> err; test $? -eq 202
// RUN: FileCheck %s < out
// RUN: FileCheck --check-prefix=ERR %s < err
// RUN: %rtl_qxc -FE%t -FU%t -O2 %s
// RUN: %run ./stack_check > out 2> err; test $? -eq 202
// RUN: FileCheck %s < out
// RUN: FileCheck --check-prefix=ERR %s < err
// CHECK: small ran 2
// CHECK-NOT: big ran
// CHECK-NOT: after
// ERR: Runtime error 202
program stack_check;
{$S+}

procedure small;
var
  a: array[0..999999] of Byte;
begin
  a[0] := 2;
  a[High(a)] := 3;
  WriteLn('small ran ', a[0]);
end;

procedure big;
var
  a: array[0..8329999] of Byte;
begin
  a[0] := 1;
  a[High(a)] := 4;
  WriteLn('big ran ', a[0]);
end;

begin
  small;
  big;
  WriteLn('after');
end.
