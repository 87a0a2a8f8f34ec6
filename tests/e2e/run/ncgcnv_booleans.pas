// Boolean conversions, the address of an empty string and routine values:
// a Boolean of another size is normalised (0 or 1, or 0 or all ones for
// the kinds where every non-zero value is true), also when a cast changes
// the size; a nil ansistring as a PChar points at the shared empty string;
// nil as a method pointer clears both halves.
// REQUIRES: statement-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s prog.pas
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a prog.pas
// RUN: %run ./prog | FileCheck %s --check-prefixes=CHECK,HALVES-%cpu
// RUN: %{aarch64_filecheck} %s --check-prefix=ASM --input-file=prog.s
program prog;
{$mode objkzr}
{$I helper.inc}

type
  TMethod = procedure(v: Int64) of object;
  TRoutine = procedure(v: Int64);

var
  bo: Boolean; bb: ByteBool; wb: WordBool; lb: LongBool;
  s: AnsiString; p: PChar;
  m: TMethod; r: TRoutine;

procedure next(v: Int64);
begin
  print_int(add(v, 1))
end;

begin
  // ASM-LABEL: main:
  // A result of another size: all ones in 32 and 8 bits, 0 when false.
  // ASM: csetm w{{[0-9]+}},ne
  lb := less(1, 2); print_int(LongInt(lb));
  // CHECK: -1
  bb := less(1, 2); print_int(ShortInt(bb));
  // CHECK-NEXT: -1
  wb := less(2, 1); print_int(SmallInt(wb));
  // CHECK-NEXT: 0
  // An explicit cast of the same size keeps the value; a change of size
  // normalises it, and 256 is not false in a byte.
  lb := LongBool(256); print_int(LongInt(lb));
  // CHECK-NEXT: 256
  bo := lb; print_int(Ord(bo));
  // CHECK-NEXT: 1
  bb := ByteBool(lb); print_int(ShortInt(bb));
  // CHECK-NEXT: -1
  bo := Boolean(lb); print_int(Ord(bo));
  // CHECK-NEXT: 1
  wb := lb; print_int(SmallInt(wb));
  // CHECK-NEXT: -1
  lb := LongBool(0); bo := lb; print_int(Ord(bo));
  // CHECK-NEXT: 0
  bb := lb; print_int(ShortInt(bb));
  // CHECK-NEXT: 0
  // The same size and kind needs no normalising.
  bo := less(1, 2); print_int(Ord(bo));
  // CHECK-NEXT: 1

  // s is nil.
  // ASM: cmp [[S:x[0-9]+]],#0
  // ASM-NEXT: b.ne [[DONE:.Lj[0-9]+]]
  // ASM-NEXT: adrp [[S]],:got:KZR_EMPTYCHAR
  // ASM: [[DONE]]:
  p := PChar(s);
  print_int(Ord(is_empty_char(p)));
  // CHECK-NEXT: 1

  // Both halves of the method pointer, two 8-byte addresses or (on i386)
  // two 4-byte ones.
  fill_bytes(m, SizeOf(m), 1);
  m := nil;
  print_bytes(m, SizeOf(m));
  // HALVES-aarch64-NEXT: {{^}} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0{{$}}
  // HALVES-powerpc64-NEXT: {{^}} 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0{{$}}
  // HALVES-i386-NEXT: {{^}} 0 0 0 0 0 0 0 0{{$}}
  r := @next;
  r(41);
  // CHECK-NEXT: 42
end.
