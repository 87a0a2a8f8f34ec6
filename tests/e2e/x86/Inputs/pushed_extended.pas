{ An extended argument on the stack of a target that pushes its arguments:
  a computed one (from the x87 stack, in three 32-bit parts through
  memory) and one read from memory, between two others.  The routine
  prints what it received (the real in thousandths). }
program pushed_extended;
{$mode objkzr}
{$I helper.inc}

var
  e: Extended;

procedure show(a: LongInt; x: Extended; b: LongInt);
begin
  print_int(a);
  print_double(x);
  print_int(b)
end;

procedure show_c(a: LongInt; x: Extended; b: LongInt); cdecl;
begin
  print_int(a);
  print_double(x);
  print_int(b)
end;

begin
  e := 1.25;
  show(7, e * 4, 9);
  // CHECK:      7
  // CHECK-NEXT: 5000
  // CHECK-NEXT: 9
  show(8, e, 10);
  // CHECK-NEXT: 8
  // CHECK-NEXT: 1250
  // CHECK-NEXT: 10
  show_c(11, e - 3, 12);
  // CHECK-NEXT: 11
  // CHECK-NEXT: -1750
  // CHECK-NEXT: 12
end.
