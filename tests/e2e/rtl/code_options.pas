// The code options of the i386 compiler with the library: position-
// independent code (-Cg, which reaches its data through the return-address
// routines of the library), the SSE2 unit for reals (-CfSSE2) and the GNU
// assembler instead of the internal one (-Aas).  A program with ansi and
// short strings, a text file written and read back, reals and exceptions
// through nested frames prints the same with each, at the default level
// and at -O2; each option shows in the object it leaves.
// REQUIRES: cpu-i386
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./code_options | FileCheck --match-full-lines %s
// RUN: %{unoptimised} objdump -dr code_options.o | FileCheck --check-prefix=PLAIN %s
// RUN: %rtl_qxc -Cg -FE%t -FU%t %s
// RUN: %run ./code_options | FileCheck --match-full-lines %s
// RUN: %{unoptimised} objdump -dr code_options.o | FileCheck --check-prefix=PIC %s
// RUN: %rtl_qxc -CfSSE2 -FE%t -FU%t %s
// RUN: %run ./code_options | FileCheck --match-full-lines %s
// RUN: %{unoptimised} objdump -d code_options.o | FileCheck --check-prefix=SSE2 %s
// RUN: %rtl_qxc -Aas -vi -FE%t -FU%t %s > gas.log
// RUN: %{unoptimised} FileCheck --check-prefix=GAS %s < gas.log
// RUN: %run ./code_options | FileCheck --match-full-lines %s
// RUN: for o in -Cg -CfSSE2 -Aas "-Cg -CfSSE2 -Aas"; do \
// RUN:   %rtl_qxc -O2 $o -FE%t -FU%t %s > /dev/null && \
// RUN:   %run ./code_options > out.txt && FileCheck --match-full-lines %s < out.txt || \
// RUN:   { echo "with -O2 $o"; exit 1; }; \
// RUN: done
program code_options;
{$mode objkzr}

type
  EMissing = class
    what: AnsiString;
    constructor Create(const s: AnsiString);
  end;

constructor EMissing.Create(const s: AnsiString);
begin
  what := s
end;

var
  f: Text;
  line, joined: AnsiString;
  short: ShortString;
  n, total: LongInt;
  x: Double;

procedure need(ok: Boolean; const s: AnsiString);
begin
  if not ok then
    raise EMissing.Create(s)
end;

begin
  Assign(f, 'numbers.txt');
  Rewrite(f);
  for n := 1 to 5 do
    WriteLn(f, 'line ', n, ' ', n * n);
  Close(f);
  Reset(f);
  joined := '';
  total := 0;
  while not Eof(f) do
  begin
    ReadLn(f, line);
    joined := joined + Copy(line, 6, 1);
    total := total + Length(line)
  end;
  Close(f);
  WriteLn(joined, ' ', total);
  short := 'short';
  short := short + ' ' + joined;
  WriteLn(short, ' ', Length(short));
  x := total;
  x := x / 4;
  WriteLn(x:0:3);
  try
    need(Pos('3', joined) = 3, 'three');
    need(Pos('9', joined) > 0, 'nine');
    WriteLn('not reached')
  except
    on e: EMissing do
      WriteLn('missing ', e.what)
  end;
  try
    try
      need(False, 'inner')
    finally
      WriteLn('finally')
    end
  except
    on e: EMissing do
      WriteLn('caught ', e.what)
  end
end.

// CHECK: 12345 42
// CHECK-NEXT: short 12345 11
// CHECK-NEXT: 10.500
// CHECK-NEXT: missing nine
// CHECK-NEXT: finally
// CHECK-NEXT: caught inner
// CHECK-NOT: {{.}}
// PLAIN-NOT: kzr_geteipas
// PLAIN: fstp
// PIC: R_386_PC32 kzr_geteipase{{[bc]}}x
// SSE2: {{%xmm[0-7]}}
// GAS: Assembling code_options
