// Memory access runs: pointers taken into arrays, records and their fields
// are read and written through; a constant added to a pointer before the
// dereference becomes the load's offset; fields of a record returned in
// registers are read from the registers, a field across the two halves of
// a 16-byte record from memory; a routine two levels down reads and writes
// the outer routine's variables through the frame links of both levels.
// In qxc386 at -O2 the byte parameters of make_small find too few byte
// registers: the one spilled was coalesced with its copy, and the move
// between the two must not leave the copy's register behind.
// REQUIRES: statement-codegen, conversion-codegen, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t -FE%t -a %s
// RUN: %run ./memory | FileCheck %s
// RUN: %{aarch64_filecheck} --check-prefix=ASM %s < memory.s
program memory;
{$mode objkzr}
{$pointermath on}
{$I helper.inc}

type
  PByte = ^Byte;
  PInt64 = ^Int64;
  TPoint = record
    x, y: Int64;
  end;
  PPoint = ^TPoint;
  TLine = record
    tag: Byte;
    ends: array[0..1] of TPoint;
  end;
  // Eight bytes: returned in one register.
  TSmall = record
    lo: LongInt;
    mid: Word;
    hi: Byte;
    top: ShortInt;
  end;
  // Sixteen bytes: returned in two registers, with `b` in both halves.
  TStraddle = packed record
    a: LongInt;
    b: Int64;
    c: LongInt;
  end;

var
  numbers: array[0..7] of Int64;
  line: TLine;
  bytes: array[0..15] of Byte;
  pi64: PInt64;
  pp: PPoint;
  pb: PByte;
  i: Int64;

// The constant is the load's offset from the register holding p.
function at4(p: PByte): Byte;
begin
  at4 := (p + 4)^
end;
// ASM-LABEL: {{^}}P$MEMORY_$$_AT4$PBYTE$$BYTE:
// ASM-NOT:   add
// ASM:       ldrb w{{[0-9]+}},[x{{[0-9]+}}, #4]
// ASM-NOT:   add
// ASM:       ret

function before(p: PByte): Byte;
begin
  before := (p - 2)^
end;

function make_small(lo: LongInt; mid: Word; hi: Byte; top: ShortInt): TSmall;
begin
  make_small.lo := lo;
  make_small.mid := mid;
  make_small.hi := hi;
  make_small.top := top
end;

function make_straddle(a: LongInt; b: Int64; c: LongInt): TStraddle;
begin
  make_straddle.a := a;
  make_straddle.b := b;
  make_straddle.c := c
end;

// The fields come out of the result registers: nothing is stored.
procedure small_fields;
begin
  print_int(make_small(-7, 65535, 200, -3).mid);
  print_int(make_small(-7, 65535, 200, -3).top);
  print_int(make_small(-7, 65535, 200, -3).lo);
  print_int(make_small(-7, 65535, 200, -3).hi)
end;
// ASM-LABEL: {{^}}P$MEMORY_$$_SMALL_FIELDS:
// ASM:       bl P$MEMORY_$$_MAKE_SMALL$
// ASM-NOT:   {{^}} st
// ASM:       ubfx x{{[0-9]+}},x0,#32,#16
// ASM-NOT:   {{^}} st
// ASM:       bl print_int
// ASM:       bl P$MEMORY_$$_MAKE_SMALL$
// ASM-NOT:   {{^}} st
// ASM:       sbfx x{{[0-9]+}},x0,#56,#8
// ASM-NOT:   {{^}} st
// ASM:       bl print_int
// ASM:       bl P$MEMORY_$$_MAKE_SMALL$
// ASM-NOT:   {{^}} st
// ASM:       sbfx x{{[0-9]+}},x0,#0,#32
// ASM-NOT:   {{^}} st
// ASM:       bl print_int
// ASM:       bl P$MEMORY_$$_MAKE_SMALL$
// ASM-NOT:   {{^}} st
// ASM:       ubfx x{{[0-9]+}},x0,#48,#8
// ASM-NOT:   {{^}} st
// ASM:       bl print_int
// ASM:       ret

procedure straddle_fields;
begin
  print_int(make_straddle(1, -2, 3).b);
  print_int(make_straddle(1, -2, 3).a);
  print_int(make_straddle(1, -2, 3).c)
end;
// ASM-LABEL: {{^}}P$MEMORY_$$_STRADDLE_FIELDS:
// ASM:       bl P$MEMORY_$$_MAKE_STRADDLE$
// ASM:       {{^}} st
// ASM:       {{^}} ld
// ASM:       bl print_int

procedure outer(base: Int64);
var count, last: Int64;

  procedure middle(step: Int64);

    procedure inner;
    begin
      count := count + 1;
      last := base + step
    end;
    // ASM-LABEL: {{^}}P$MEMORY$_$OUTER$INT64_MIDDLE$INT64_$$_INNER:
    // The frame of `middle` from the own link, then that of `outer` from
    // the link `middle` keeps.
    // ASM:       {{ldu?r}} x[[R:[0-9]+]],[{{sp|x29}}{{.*}}]
    // ASM-NEXT:  {{ldu?r}} x[[R]],[x[[R]], #-{{[0-9]+}}]
    // ASM:       ret

  begin
    inner;
    inner
  end;

begin
  count := 10;
  last := 0;
  middle(3);
  middle(5);
  print_int(count);
  print_int(last)
end;

begin
  // An element's address, written and read through.
  for i := 0 to 7 do numbers[i] := i * 10;
  pi64 := @numbers[3];
  pi64^ := pi64^ + 1;
  print_int(numbers[3]);
  print_int((pi64 + 2)^);
  print_int((pi64 - 1)^);
  pi64[1] := -40;
  print_int(numbers[4]);
  // CHECK:      31
  // CHECK-NEXT: 50
  // CHECK-NEXT: 20
  // CHECK-NEXT: -40

  // A record inside an array inside a record.
  line.tag := 9;
  pp := @line.ends[1];
  pp^.x := 100;
  pp^.y := 200;
  line.ends[0] := line.ends[1];
  line.ends[0].y := line.ends[0].y + pp^.x;
  print_int(line.ends[0].x);
  print_int(line.ends[0].y);
  print_int(line.ends[1].y);
  pi64 := @line.ends[1].y;
  print_int(pi64^);
  print_bytes(line, 1);
  // CHECK-NEXT: 100
  // CHECK-NEXT: 300
  // CHECK-NEXT: 200
  // CHECK-NEXT: 200
  // CHECK-NEXT: 9

  fill_bytes(bytes, 16, 1);
  pb := @bytes[5];
  print_int(at4(pb));
  print_int(before(pb));
  print_int(at4(@bytes[0]));
  // CHECK-NEXT: 10
  // CHECK-NEXT: 4
  // CHECK-NEXT: 5

  small_fields;
  // CHECK-NEXT: 65535
  // CHECK-NEXT: -3
  // CHECK-NEXT: -7
  // CHECK-NEXT: 200
  straddle_fields;
  // CHECK-NEXT: -2
  // CHECK-NEXT: 1
  // CHECK-NEXT: 3

  outer(1000)
  // CHECK-NEXT: 14
  // CHECK-NEXT: 1005
end.
