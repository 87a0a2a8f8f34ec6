// The intrinsics that reach code generation run: lengths of nil and
// non-nil strings and dynamic arrays (a WideString counts characters, as it
// shares the unicode string's header here), Inc and Dec of a pointer by the
// record size, Pred, Succ, Include, Exclude, the in-place operations with
// their counts masked to the width, rotations, arithmetic shifts, bit scans
// (255 for 0), Abs of integers and reals, Sqr, Sqrt, Round in the current
// rounding mode and Trunc toward zero.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs} -FU%t -FE%t -al %s
// RUN: %run ./ncginl_intrinsics | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < ncginl_intrinsics.s
// The in-place operations have nothing to check: with range and overflow
// checking the program gives the same results (internal error 2017032701).
// RUN: %qxc -Cr -Co -Fu%{inputs:units} -Fu%{inputs} -Fi%{inputs} -FU%t -FE%t %s
// RUN: %run ./ncginl_intrinsics | FileCheck %s
program ncginl_intrinsics;
{$mode objkzr}
uses ncginl_decls;
{$I helper.inc}

type
  TRec12 = record a, b, c: LongInt; end;
  PRec12 = ^TRec12;
  TInts = array of Int64;
  TColour = (red, green, blue, cyan);
  TColours = set of TColour;
  TSmall = set of 3..40;

var
  p, np: Pointer;
  r: PRec12;
  n: Int64;
  c: TColour;
  cs: TColours;
  ss: TSmall;
  e: Byte;
  x: Int64;
  lw: LongWord;
  q: QWord;
  li: LongInt;
  d: Double;
  sg: Single;

// The frame pointer saved at the bottom of a routine's frame is its
// caller's.
procedure called_from(frame: Pointer);
begin
  print_int(Ord(Get_Caller_Frame(Get_Frame) = frame));
  print_int(Ord(Get_Caller_Frame(Get_Frame) <> Get_Frame));
end;

begin
  // Nil is empty, and its length field is never read.
  np := nil;
  // ASM-LABEL: print_int(Length(TInts(np)));
  // ASM: cmp x[[P:[0-9]+]],#0
  // ASM-NEXT: b.eq [[DONE:.Lj[0-9]+]]
  // ASM-NEXT: ldur x[[P]],[x[[P]], #-8]
  // ASM-NEXT: add x[[P]],x[[P]],#1
  // ASM-NEXT: [[DONE]]:
  print_int(Length(TInts(np)));
  print_int(Length(AnsiString(np)));
  print_int(Length(WideString(np)));
  // CHECK: 0
  // CHECK-NEXT: 0
  // CHECK-NEXT: 0
  // The same five-character string's header seen as each kind: the stored
  // high index of a dynamic array is one below its length.
  p := Pointer(AnsiString('hello'));
  print_int(Length(AnsiString(p)));
  print_int(Length(TInts(p)));
  print_int(Length(WideString(p)));
  // CHECK-NEXT: 5
  // CHECK-NEXT: 6
  // CHECK-NEXT: 5

  // A pointer steps by the size of what it points at.
  r := nil;
  n := 3;
  // ASM-LABEL: Inc(r, n);
  // ASM: movz x[[SIZE:[0-9]+]],#12
  // ASM-NEXT: mul x{{[0-9]+}},x{{[0-9]+}},x[[SIZE]]
  Inc(r, n);
  print_int(Int64(r));
  Dec(r);
  print_int(Int64(r));
  // CHECK-NEXT: 36
  // CHECK-NEXT: 24

  c := green;
  print_int(Ord(Succ(c)));
  print_int(Ord(Pred(c)));
  // CHECK-NEXT: 2
  // CHECK-NEXT: 0

  // Constant and variable elements, of a set whose base is not 0 too.
  cs := [red];
  Exclude(cs, red);
  Include(cs, blue);
  Include(cs, c);
  print_int(Ord(blue in cs) + 2 * Ord(green in cs) + 4 * Ord(red in cs));
  Exclude(cs, c);
  print_int(Ord(blue in cs) + 2 * Ord(green in cs));
  ss := [5];
  Exclude(ss, 5);
  e := 40;
  Include(ss, e);
  Include(ss, 3);
  print_int(Ord(40 in ss) + 2 * Ord(3 in ss) + 4 * Ord(39 in ss) + 8 * Ord(5 in ss));
  // CHECK-NEXT: 3
  // CHECK-NEXT: 1
  // CHECK-NEXT: 3

  // In place; a constant count is taken modulo the variable's width.
  x := $F0F0;
  AndAssign(x, $FF00);
  print_int(x);
  x := $F0;
  OrAssign(x, $0F);
  print_int(x);
  x := $FF;
  XorAssign(x, $0F);
  print_int(x);
  x := -64;
  SarAssign(x, 3);
  print_int(x);
  li := 1;
  ShlAssign(li, 33);
  print_int(li);
  q := 256;
  ShrAssign(q, 4);
  print_int(Int64(q));
  q := $8000000000000001;
  RolAssign(q, 70);
  print_int(Int64(q));
  lw := 1;
  RorAssign(lw, 1);
  print_int(lw);
  x := 7;
  NegAssign(x);
  print_int(x);
  lw := 0;
  NotAssign(lw);
  print_int(lw);
  // CHECK-NEXT: 61440
  // CHECK-NEXT: 255
  // CHECK-NEXT: 240
  // CHECK-NEXT: -8
  // CHECK-NEXT: 2
  // CHECK-NEXT: 16
  // CHECK-NEXT: 96
  // CHECK-NEXT: 2147483648
  // CHECK-NEXT: -7
  // CHECK-NEXT: 4294967295

  // A rotation left by 70 of a 64-bit value is one by 6, a right rotation
  // by 58.
  q := $8000000000000001;
  // ASM-LABEL: print_int(Int64(RolQWord(q, 70)));
  // ASM: ror x{{[0-9]+}},x{{[0-9]+}},#58
  print_int(Int64(RolQWord(q, 70)));
  print_int(Int64(RorQWord(q, 1)));
  print_int(RolLongWord($80000000));
  print_int(RorByte(3));
  print_int(SarInt64(-256, 4));
  print_int(SarLongint(-7));
  // CHECK-NEXT: 96
  // CHECK-NEXT: -4611686018427387904
  // CHECK-NEXT: 1
  // CHECK-NEXT: 129
  // CHECK-NEXT: -16
  // CHECK-NEXT: -4

  print_int(BsfQWord(0));
  print_int(BsrQWord(0));
  print_int(BsfQWord($100));
  print_int(BsrQWord($8000000000000001));
  print_int(BsfDWord(0));
  print_int(BsrDWord($10));
  // CHECK-NEXT: 255
  // CHECK-NEXT: 255
  // CHECK-NEXT: 8
  // CHECK-NEXT: 63
  // CHECK-NEXT: 255
  // CHECK-NEXT: 4

  // The lowest value is its own absolute value.
  x := -9223372036854775807 - 1;
  // ASM-LABEL: print_int(AbsInt64(x));
  // ASM: negs x[[R:[0-9]+]],x[[V:[0-9]+]]
  // ASM-NEXT: csel x[[R]],x[[R]],x[[V]],ge
  print_int(AbsInt64(x));
  x := -12;
  print_int(AbsInt64(x));
  li := -12;
  print_int(AbsLongInt(li));
  // CHECK-NEXT: -9223372036854775808
  // CHECK-NEXT: 12
  // CHECK-NEXT: 12

  // The reals in thousandths.  Single stays single precision.
  d := -2.25;
  print_double(AbsDouble(d));
  d := 1.5;
  print_double(SqrDouble(d));
  d := 2.0;
  print_double(SqrtDouble(d));
  sg := 2.0;
  // ASM-LABEL: print_double(SqrtSingle(sg));
  // ASM: fsqrt s[[S:[0-9]+]],s[[S]]
  print_double(SqrtSingle(sg));
  sg := -0.5;
  print_double(AbsSingle(sg));
  sg := 3.0;
  print_double(SqrSingle(sg));
  // CHECK-NEXT: 2250
  // CHECK-NEXT: 2250
  // CHECK-NEXT: 1414
  // CHECK-NEXT: 1414
  // CHECK-NEXT: 500
  // CHECK-NEXT: 9000

  // Ties go to the even neighbour.
  d := 2.5;
  // ASM-LABEL: print_int(RoundDouble(d));
  // ASM: frintx d[[T:[0-9]+]],d{{[0-9]+}}
  // ASM-NEXT: fcvtzs x{{[0-9]+}},d[[T]]
  print_int(RoundDouble(d));
  d := 3.5;
  print_int(RoundDouble(d));
  d := -2.5;
  print_int(RoundDouble(d));
  d := -2.7;
  print_int(TruncDouble(d));
  d := 2.7;
  print_int(TruncDouble(d));
  // CHECK-NEXT: 2
  // CHECK-NEXT: 4
  // CHECK-NEXT: -2
  // CHECK-NEXT: -2
  // CHECK-NEXT: 2

  // Unaligned only lowers the alignment: the variable is written byte by
  // byte.
  // ASM-LABEL: Unaligned(x) := 43;
  // ASM-NOT: stur x
  // ASM: sturb w
  // ASM-LABEL: print_int(Unaligned(x));
  x := 42;
  Unaligned(x) := 43;
  print_int(Unaligned(x));
  // CHECK-NEXT: 43

  // ASM-LABEL: print_int(Ord(Get_Frame <> nil));
  // ASM: cmp x29,#0
  print_int(Ord(Get_Frame <> nil));
  called_from(Get_Frame);
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NEXT: 1
  // CHECK-NOT: {{.}}
end.
