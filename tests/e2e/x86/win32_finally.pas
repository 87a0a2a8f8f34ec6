// On Win32 a finally block becomes a routine of its own, an exception
// filter on the frame of the routine that holds the statement: the
// registration record names it for the library's finally handler, and
// the normal path calls it with the frame pointer in eax, which its entry
// moves into ebp.  A try..finally inside a finally block has its own
// finaliser, called from the outer one; the routes of break and continue
// leave through "_KZR_leave".  The implicit frame of a routine with a
// managed variable has a finaliser too: the routine's exit-time
// finalisation, reached also by exit.  The implicit frame of a safecall
// routine has none: its record names "__KZR_except_safecall", and the
// routine returns 0 or what the library's safecall handler answered.  A
// re-raise is a call of "kzr_reraise".  The record is unlinked through a
// register other than the one that holds the old head.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t/O2 && cd %t
// RUN: printf 'unit sysinitpas;\ninterface\nimplementation\nend.\n' > sysinitpas.pas
// RUN: %qxc -Twin32 -Aas -s -Fu%{inputs:units} -FU%t %s
// RUN: FileCheck %s --check-prefixes=CHECK,PLAIN < win32_finally.s
// RUN: %qxc -O2 -Twin32 -Aas -s -Fu%{inputs:units} -FU%t/O2 -FE%t/O2 %s
// RUN: FileCheck %s --check-prefixes=CHECK,OPT < O2/win32_finally.s
// RUN: not grep -E 'movl[[:space:]]+(%%e[a-z]+),%%fs:\(\1\)' win32_finally.s O2/win32_finally.s
program win32_finally;
{$mode objkzr}

var
  g: LongInt;

procedure q;
begin
end;

procedure p(n: LongInt);
var
  i: LongInt;
begin
  for i := 1 to n do
    try
      if i = 3 then
        break;
      if i = 2 then
        continue;
      g := i;
    finally
      try
        q;
      finally
        g := g + 2;
      end;
    end;
end;

var
  keep: Pointer;

procedure r(n: LongInt);
var
  s: AnsiString;
begin
  keep := Pointer(s);
  if n = 1 then
    exit;
  keep := nil;
end;

procedure sc(n: LongInt); safecall;
begin
  g := n;
end;

procedure rr(n: LongInt);
begin
  try
    g := n;
  except
    g := 0;
    raise;
  end;
end;

begin
  p(4);
  r(1);
  rr(2);
end.

// The inner finaliser: the parent's frame pointer from eax, g := g + 2 (at
// -O2 the peephole optimiser's add to g in memory).
// CHECK:      [[INNER:P\$WIN32_FINALLY\$_\$P\$LONGINT_\$\$_fin\$[a-z0-9]+]]:
// CHECK-NEXT:   pushl %ebp
// CHECK-NEXT:   movl %eax,%ebp
// CHECK:        {{leal 2\(%e[a-z]+\),%e[a-z]+|addl \$2,U_\$P\$WIN32_FINALLY_\$\$_G}}
// CHECK:        popl %ebp
// CHECK-NEXT:   ret
// The outer finaliser pushes the inner one's record, calls q, unlinks the
// record and calls the inner finaliser.
// CHECK:      [[OUTER:P\$WIN32_FINALLY\$_\$P\$LONGINT_\$\$_fin\$[a-z0-9]+]]:
// CHECK-NEXT:   pushl %ebp
// CHECK-NEXT:   movl %eax,%ebp
// CHECK-NEXT:   xorl [[R:%e[a-z]+]],[[R]]
// CHECK-NEXT:   pushl $[[INNER]]
// CHECK-NEXT:   pushl %ebp
// CHECK-NEXT:   pushl $__KZR_finally_handler
// CHECK-NEXT:   pushl %fs:([[R]])
// CHECK-NEXT:   movl %esp,%fs:([[R]])
// CHECK-NEXT:   call P$WIN32_FINALLY_$$_Q
// CHECK-NEXT:   xorl [[R2:%e[a-z]+]],[[R2]]
// CHECK-NEXT:   popl [[S:%e[a-z]+]]
// CHECK-NEXT:   addl $12,%esp
// CHECK-NEXT:   movl [[S]],%fs:([[R2]])
// CHECK-NEXT:   movl %ebp,%eax
// CHECK-NEXT:   call [[INNER]]
// CHECK-NEXT:   popl %ebp
// CHECK-NEXT:   ret
// The routine itself: its record names the outer finaliser, whose code is
// not inline; the normal path unlinks the record (two registers) and
// calls the finaliser; break and continue call the library first.
// CHECK:      P$WIN32_FINALLY_$$_P$LONGINT:
// CHECK:        pushl $[[OUTER]]
// CHECK-NEXT:   pushl %ebp
// CHECK-NEXT:   pushl $__KZR_finally_handler
// CHECK-NOT:    leal 2(
// CHECK:        popl [[S3:%e[a-z]+]]
// CHECK-NEXT:   addl $12,%esp
// CHECK-NEXT:   movl [[S3]],%fs:(%e{{[a-z]+}})
// CHECK-NEXT:   movl %ebp,%eax
// CHECK-NEXT:   call [[OUTER]]
// CHECK:        call _KZR_leave
// CHECK-NEXT:   jmp
// CHECK:        call _KZR_leave
// CHECK-NEXT:   jmp
// The implicit frame's finaliser lets the string go in the routine's frame.
// CHECK:      [[IMPLICIT:P\$WIN32_FINALLY\$_\$R\$LONGINT_\$\$_fin\$[a-z0-9]+]]:
// CHECK-NEXT:   pushl %ebp
// CHECK-NEXT:   movl %eax,%ebp
// CHECK-NEXT:   leal -{{[0-9]+}}(%ebp),%e{{[a-z]+}}
// CHECK:        call kzr_ansistr_decr_ref
// CHECK:        popl %ebp
// CHECK-NEXT:   ret
// CHECK:      P$WIN32_FINALLY_$$_R$LONGINT:
// CHECK:        pushl $[[IMPLICIT]]
// CHECK-NOT:    _KZR_leave
// CHECK:        je [[EXIT:.Lj[0-9]+]]
// PLAIN:      [[EXIT]]:
// PLAIN-NEXT:   jmp [[FINALLY:.Lj[0-9]+]]
// PLAIN:      [[FINALLY]]:
// At -O2 the exit jumps to the finally code straight away.
// OPT:        [[EXIT]]:
// CHECK-NEXT:   xorl
// CHECK-NEXT:   popl
// CHECK-NEXT:   addl $12,%esp
// CHECK:        call [[IMPLICIT]]
// CHECK-NOT:    kzr_ansistr_decr_ref
// CHECK:        ret
// CHECK:      P$WIN32_FINALLY_$$_SC$LONGINT:
// CHECK:        pushl %ebx
// CHECK-NEXT:   pushl %esi
// CHECK-NEXT:   pushl %edi
// CHECK:        pushl $[[EXCEPT:.Lj[0-9]+]]
// CHECK-NEXT:   pushl %ebp
// CHECK-NEXT:   pushl $__KZR_except_safecall
// CHECK:        addl $12,%esp
// CHECK:        movl $0,[[H:%e[a-z]+]]
// CHECK-NEXT:   jmp [[DONE:.Lj[0-9]+]]
// CHECK-NEXT: [[EXCEPT]]:
// CHECK-NEXT:   {{movl \$0,%eax|xorl %eax,%eax}}
// CHECK-NEXT:   call KZR_SAFECALLHANDLER
// CHECK-NEXT:   movl %eax,[[H]]
// CHECK-NEXT: [[DONE]]:
// CHECK-NEXT:   movl [[H]],%eax
// CHECK:      P$WIN32_FINALLY_$$_RR$LONGINT:
// CHECK:        pushl $__KZR_except_handler
// CHECK-NOT:    kzr_popaddrstack
// CHECK:        call kzr_reraise
