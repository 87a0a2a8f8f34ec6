// Arguments run: nine integer and four floating-point arguments, the ninth
// integer and the floating-point values past the eighth on the stack; value
// parameters are copies, var and out parameters write the caller's
// variable, also when passed on, and const parameters are read.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./arguments | FileCheck %s
// The same module through the GNU assembler: the same output and code.
// RUN: mkdir -p as && %qxc -Aas -Fu%{inputs:units} -Fi%{inputs} -FU%t/as -FE%t/as %s
// RUN: %run ./as/arguments | FileCheck %s
// RUN: %{i386_same_code} arguments.o as/arguments.o
program arguments;
{$mode objkzr}
{$I helper.inc}

var
  v, w: Int64;

procedure nine(a, b, c, d, e, f, g, h, i: Int64; x, y, z, u: Double);
begin
  print_int(a); print_int(b); print_int(c); print_int(d); print_int(e);
  print_int(f); print_int(g); print_int(h); print_int(i);
  print_double(x); print_double(y); print_double(z); print_double(u)
end;

// Ten integers and ten doubles: two of each class on the stack.
procedure many(a, b, c, d, e, f, g, h, i, j: Int64; p, q, r, s, t, k, l, m, n, o: Double);
begin
  print_int(i);
  print_int(j);
  print_double(p);
  print_double(n);
  print_double(o)
end;

procedure by_value(a: Int64);
begin
  a := add(a, 1);
  print_int(a)
end;

procedure by_const(const a: Int64);
begin
  print_int(a)
end;

procedure bump(var a: Int64);
begin
  a := add(a, 10)
end;

// The var parameter passed on to another var parameter.
procedure bump_twice(var a: Int64);
begin
  bump(a);
  bump(a)
end;

procedure give(out a: Int64);
begin
  a := 42
end;

begin
  nine(1, 2, 3, 4, 5, 6, 7, 8, 9, 1.5, -2.25, 3.125, 4.0);
  // CHECK:      1
  // CHECK-NEXT: 2
  // CHECK-NEXT: 3
  // CHECK-NEXT: 4
  // CHECK-NEXT: 5
  // CHECK-NEXT: 6
  // CHECK-NEXT: 7
  // CHECK-NEXT: 8
  // CHECK-NEXT: 9
  // CHECK-NEXT: 1500
  // CHECK-NEXT: -2250
  // CHECK-NEXT: 3125
  // CHECK-NEXT: 4000
  many(1, 2, 3, 4, 5, 6, 7, 8, 90, 100, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5);
  // CHECK-NEXT: 90
  // CHECK-NEXT: 100
  // CHECK-NEXT: 500
  // CHECK-NEXT: 8500
  // CHECK-NEXT: 9500
  v := 5;
  by_value(v);
  print_int(v);
  by_const(v);
  // CHECK-NEXT: 6
  // CHECK-NEXT: 5
  // CHECK-NEXT: 5
  bump(v);
  print_int(v);
  bump_twice(v);
  print_int(v);
  // CHECK-NEXT: 15
  // CHECK-NEXT: 35
  w := 0;
  give(w);
  print_int(w)
  // CHECK-NEXT: 42
end.
