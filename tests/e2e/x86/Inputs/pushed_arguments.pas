{ Calls whose arguments are pushed: five of mixed kinds (constants, a
  local, a global's address, a 64-bit value and a double, calls with stack
  arguments of their own) under cdecl and stdcall, under pascal, and under
  the default convention with more parameters than it has registers for.
  Each routine prints what it received, parameter by parameter (a double
  in thousandths). }
program pushed_arguments;
{$mode objkzr}
{$I helper.inc}

var
  g: LongInt;
  big: Int64;

function twice(x: LongInt): LongInt;
begin
  twice := x * 2
end;

function digits(a, b, c, d, e: LongInt): LongInt; cdecl;
begin
  digits := (((a * 10 + b) * 10 + c) * 10 + d) * 10 + e
end;

function digits_std(a, b, c, d, e: LongInt): Int64; stdcall;
begin
  digits_std := (((a * 10 + b) * 10 + c) * 10 + d) * 10 + e
end;

procedure show(a: LongInt; p: Pointer; q: Int64; d: Double; c: LongInt);
begin
  print_int(a);
  print_int(LongWord(p) - LongWord(@g));
  print_int(q);
  print_double(d);
  print_int(c)
end;

procedure c5(a: LongInt; p: Pointer; q: Int64; d: Double; c: LongInt); cdecl;
begin
  show(a, p, q, d, c)
end;

procedure s5(a: LongInt; p: Pointer; q: Int64; d: Double; c: LongInt); stdcall;
begin
  show(a, p, q, d, c)
end;

procedure p5(a: LongInt; p: Pointer; q: Int64; d: Double; c: LongInt); pascal;
begin
  show(a, p, q, d, c)
end;

{ a, b and c in registers, the rest on the stack. }
procedure r7(a, b, c: LongInt; p: Pointer; q: Int64; e: LongInt; f: Pointer);
begin
  print_int(a);
  print_int(b);
  print_int(c);
  show(e, p, q, 0.25, LongWord(f))
end;

var
  l: LongInt;
begin
  l := 7;
  g := 3;
  big := -5000000000;
  // CHECK:      7
  // CHECK-NEXT: 0
  // CHECK-NEXT: 12345
  // CHECK-NEXT: 2500
  // CHECK-NEXT: 16
  c5(l, @g, digits(1, 2, 3, 4, 5), 2.5, twice(l + 1));
  // CHECK-NEXT: 14
  // CHECK-NEXT: 0
  // CHECK-NEXT: 54321
  // CHECK-NEXT: -1500
  // CHECK-NEXT: 9
  s5(twice(l), @g, digits_std(5, 4, 3, 2, 1), -1.5, 9);
  // CHECK-NEXT: 99
  // CHECK-NEXT: 0
  // CHECK-NEXT: -5000000000
  // CHECK-NEXT: 125
  // CHECK-NEXT: 5
  p5(99, @g, big, 0.125, digits(0, 0, 0, 0, 5));
  // CHECK-NEXT: 8
  // CHECK-NEXT: 7
  // CHECK-NEXT: 13579
  // CHECK-NEXT: 11
  // CHECK-NEXT: 0
  // CHECK-NEXT: 24680
  // CHECK-NEXT: 250
  // CHECK-NEXT: 0
  r7(twice(4), l, digits(1, 3, 5, 7, 9), @g, digits_std(2, 4, 6, 8, 0), 11, nil)
end.
