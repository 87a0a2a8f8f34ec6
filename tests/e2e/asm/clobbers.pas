// An asm block that names the callee-saved registers it overwrites in its
// register list leaves the caller's values intact: the caller keeps five
// values live across the call, in callee-saved registers at -O2.
// REQUIRES: rtl, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FU%t -FE%t %s
// RUN: %run ./clobbers | FileCheck %s
// RUN: %rtl_qxc -FU%t -FE%t -O2 %s
// RUN: %run ./clobbers | FileCheck %s
// CHECK: 69000
program clobbers;

procedure clobber;
begin
  asm
    mov x19, #1
    mov x20, #2
    mov x21, #3
    mov x22, #4
    mov x23, #5
    mov x24, #6
    mov x25, #7
    mov x26, #8
    mov x27, #9
    mov x28, #10
  end ['x19', 'x20', 'x21', 'x22', 'x23', 'x24', 'x25', 'x26', 'x27', 'x28'];
end;

function work(n: Int64): Int64;
var
  a, b, c, d, e, i: Int64;
begin
  a := n; b := n * 2; c := n * 3; d := n * 5; e := n * 7;
  for i := 1 to 3 do
  begin
    clobber;
    a := a + b + c + d + e;
  end;
  work := a + b + c + d + e;
end;

begin
  writeln(work(1000));
end.
