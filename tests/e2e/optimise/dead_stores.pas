// Under -OoDEADSTORE, after the data-flow analysis (-OoDFA), an assignment
// of a value that may be dropped to a local variable or value parameter
// that nothing reads afterwards becomes an empty statement: x := 5 before
// x := 6, a real constant overwritten, a value parameter's store.  Left
// alone: a store read on some path (y := 10 before "if c then y := 11"),
// stores to globals (a called routine or the caller may read them), to var
// parameters, a constant store under range checking, a store read only by
// a temporary's initial value, and every store of a routine with nested
// routines.  The program prints the same with and
// without the switches.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s && %run ./dead_stores > plain.txt
// RUN: %rtl_qxc -OoDFA -OoDEADSTORE -vp -FE%t -FU%t %s > /dev/null && %run ./dead_stores > removed.txt
// RUN: FileCheck --check-prefix=OUT %s < plain.txt
// RUN: diff plain.txt removed.txt
// RUN: %parsed_trees --section 'right before code generation' tree.log
// RUN: %{unoptimised} FileCheck --check-prefix=TREE %s < tree.log
program dead_stores;
{$mode objkzr}

var
  g: LongInt;

procedure ShowG;
begin
  writeln('g=', g);
end;

// TREE-LABEL: Stores(Boolean);
procedure Stores(c: Boolean);
var
  x, y: LongInt;
  r: Double;
begin
  // TREE-NOT: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  x := 5;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  x := 6;
  writeln(x);
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  g := 1;
  ShowG;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  g := 2;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  y := 10;
  if c then y := 11;
  writeln(y);
  // TREE-NOT: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  r := 1.5;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  r := 2.5;
  writeln(r:0:1);
  x := 0;
  while x < 3 do begin y := x; x := x + 1 end;
  writeln(y);
end;

// TREE-LABEL: Checked;
{$R+}
procedure Checked;
var
  b: Byte;
  i: LongInt;
begin
  i := 300;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  b := 1;
  b := 2;
  writeln(b, ' ', i - 300);
end;
{$R-}

// TREE-LABEL: Param(LongInt;var LongInt);
procedure Param(v: LongInt; var w: LongInt);
begin
  // TREE-NOT: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  v := 7;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  w := 8;
  v := 9;
  writeln(v);
end;

// A store read only by the initial value of a temporary (the inserted
// value) stays.
// TREE-LABEL: ReadByTemporary;
procedure ReadByTemporary;
var
  a: array of LongInt;
  i: LongInt;
begin
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  i := 7;
  Insert(i * 2, a, 0);
  writeln(a[0]);
end;

// TREE-LABEL: Nested;
procedure Nested;
var
  x: LongInt;
  procedure Inner;
  begin
    writeln(x);
  end;
begin
  x := 1;
  Inner;
  x := 2;
  Inner;
  // TREE: (assignn, {{.*}}pos = ([[@LINE+1]],3)
  x := 3;
end;

var
  k: LongInt;
begin
  Stores(True);
  Stores(False);
  Checked;
  Param(1, k);
  writeln(k);
  ReadByTemporary;
  Nested;
  writeln(g);
end.
// OUT:      6
// OUT-NEXT: g=1
// OUT-NEXT: 11
// OUT-NEXT: 2.5
// OUT-NEXT: 2
// OUT-NEXT: 6
// OUT-NEXT: g=1
// OUT-NEXT: 10
// OUT-NEXT: 2.5
// OUT-NEXT: 2
// OUT-NEXT: 2 0
// OUT-NEXT: 9
// OUT-NEXT: 8
// OUT-NEXT: 14
// OUT-NEXT: 1
// OUT-NEXT: 2
// OUT-NEXT: 2
