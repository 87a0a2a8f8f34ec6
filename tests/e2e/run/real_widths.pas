// Reals change width on assignment, as arguments and as results: an
// extended tenth becomes the double and the single nearest to it (rounded,
// not cut), and a double or single widened to extended and back keeps its
// bits.  In qxc386 under -CfSSE2 and AVX doubles and singles live in
// vector registers, which cannot hold an extended: the value crosses
// through memory and the x87 stack, from memory, from the x87 stack, into
// register variables (at -O2) and out of them.  Elsewhere Extended is
// Double and the same lines hold.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./real_widths | FileCheck %s
program real_widths;
{$mode objkzr}
{$I helper.inc}

type
  TDoubleBits = record
    case Boolean of
      False: (value: Double);
      True: (bits: Int64);
  end;
  TSingleBits = record
    case Boolean of
      False: (value: Single);
      True: (bits: LongInt);
  end;

var
  ge: Extended;
  gd: Double;
  gs: Single;

procedure show_double(x: Double);
var b: TDoubleBits;
begin
  b.value := x;
  print_int(b.bits)
end;

procedure show_single(x: Single);
var b: TSingleBits;
begin
  b.value := x;
  print_int(b.bits)
end;

// Computed at run time, at the precision of Extended.
function tenth: Extended;
begin
  tenth := 1;
  tenth := tenth / 10
end;

function as_double(x: Extended): Double;
begin
  as_double := x
end;

function as_single(x: Extended): Single;
begin
  as_single := x
end;

function widened(x: Double): Extended;
begin
  widened := x
end;

// Each local may be a register variable.
procedure narrowed_locals(x: Extended);
var d: Double; s: Single;
begin
  d := x;
  s := x;
  show_double(d);
  show_single(s);
  d := x + x;
  show_double(d / 2);
  s := d / 2;
  show_single(s)
end;

procedure widened_locals(d: Double; s: Single);
var e: Extended;
begin
  e := d;
  show_double(e);
  e := s;
  show_double(e);
  ge := d;
  show_double(ge);
  ge := s;
  show_double(ge);
  d := s;
  show_double(d)
end;

begin
  ge := tenth;
  gd := ge;
  gs := ge;
  show_double(gd);
  show_single(gs);
  // CHECK:      4591870180066957722
  // CHECK-NEXT: 1036831949

  // Arguments from memory and from the x87 stack, and results.
  show_double(ge);
  show_single(ge);
  show_double(ge * 2 / 2);
  show_double(as_double(ge));
  show_single(as_single(ge));
  show_double(widened(gd));
  // CHECK-NEXT: 4591870180066957722
  // CHECK-NEXT: 1036831949
  // CHECK-NEXT: 4591870180066957722
  // CHECK-NEXT: 4591870180066957722
  // CHECK-NEXT: 1036831949
  // CHECK-NEXT: 4591870180066957722

  narrowed_locals(ge);
  // CHECK-NEXT: 4591870180066957722
  // CHECK-NEXT: 1036831949
  // CHECK-NEXT: 4591870180066957722
  // CHECK-NEXT: 1036831949

  // The single's tenth widened is not the double's.
  widened_locals(gd, gs);
  // CHECK-NEXT: 4591870180066957722
  // CHECK-NEXT: 4591870180174331904
  // CHECK-NEXT: 4591870180066957722
  // CHECK-NEXT: 4591870180174331904
  // CHECK-NEXT: 4591870180174331904
end.
