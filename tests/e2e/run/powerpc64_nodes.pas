// Operators whose PowerPC64 code takes a particular shape, run with values
// on each side of the shape's limits: equality with constants beyond the
// compare immediates (and the signedness turned round so that -1 fits),
// narrow unsigned compares, the checked unsigned multiply, remainders by a
// power of two without a division and by ten through a multiply, division
// by a variable with its zero test, a constant shift count beyond the
// width, negation of a single in memory, unsigned 64-bit and 32-bit values
// to reals, case statements over selectors of each size (compare chains,
// the subtraction chain of a LongInt, a table of distances), Trunc and
// Prefetch.  The written assembler shows the shapes on PowerPC64.
// REQUIRES: statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t/o0 %t/o2 %t/ovf && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -Fu%{inputs:units} -Fi%{inputs} -FU%t/o0 -FE%t/o0 -a %s
// RUN: %run ./o0/powerpc64_nodes | FileCheck %s
// RUN: %{unoptimised} %{powerpc64_filecheck} --check-prefixes=ASM,ASM-O0 %s < o0/powerpc64_nodes.s
// RUN: %qxc -O2 -Fu%{inputs:units} -Fi%{inputs} -FU%t/o2 -FE%t/o2 -a %s
// RUN: %run ./o2/powerpc64_nodes | FileCheck %s
// RUN: %{unoptimised} %{powerpc64_filecheck} --check-prefixes=ASM,ASM-O2 %s < o2/powerpc64_nodes.s
// RUN: %qxc -dOVERFLOW -Fu%{inputs:units} -Fi%{inputs} -FU%t/ovf -FE%t/ovf %s
// RUN: %run ./ovf/powerpc64_nodes > ovf.out; test $? -eq 215
// RUN: FileCheck --check-prefix=OVF %s < ovf.out
program powerpc64_nodes;
{$mode objkzr}
{$I helper.inc}

type
  PInt64 = ^Int64;


function is_70000(x: Int64): Boolean;
begin
  is_70000 := x = 70000
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_IS_70000$
// ASM:       li r[[C:[0-9]+]],4464
// ASM-NEXT:  addis r[[C]],r[[C]],1
// ASM-NEXT:  cmpld cr0,r{{[0-9]+}},r[[C]]

function is_all_ones(x: QWord): Boolean;
begin
  is_all_ones := x = QWord(-1)
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_IS_ALL_ONES$
// ASM-NOT:   li
// ASM:       cmpdi cr0,r{{[0-9]+}},-1

function below_all_ones(x: QWord): Boolean;
begin
  below_all_ones := x < QWord(-1)
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_BELOW_ALL_ONES$
// ASM:       li r[[C:[0-9]+]],-1
// ASM-NEXT:  cmpld cr0,r{{[0-9]+}},r[[C]]

function byte_below(a, b: Byte): Boolean;
begin
  byte_below := a < b
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_BYTE_BELOW$
// ASM:       cmplw cr0,

function byte_below_200(a: Byte): Boolean;
begin
  byte_below_200 := a < 200
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_BYTE_BELOW_200$
// ASM:       cmplwi cr0,r{{[0-9]+}},200

{$Q+}
function checked_product(a, b: QWord): QWord;
begin
  checked_product := a * b
end;
{$Q-}
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_CHECKED_PRODUCT$
// ASM:       mulhdu. r0,r[[A:[0-9]+]],r[[B:[0-9]+]]
// ASM-NEXT:  mulld r{{[0-9]+}},r[[A]],r[[B]]
// ASM-NEXT:  beq cr0,[[FINE:.L[a-z0-9]+]]
// ASM-NEXT:  bl KZR_OVERFLOW
// ASM:       {{^}}[[FINE]]:

function mod_8(x: Int64): Int64;
begin
  mod_8 := x mod 8
end;
// Without optimisation the remainder is divd, mulld and sub with no test
// of the constant divisor; with it no division at all.
// ASM-LABEL:   {{^}}P$POWERPC64_NODES_$$_MOD_8$
// ASM-O0-NOT:  cmpdi cr7
// ASM-O0:      divd
// ASM-O2-NOT:  div
// ASM-O2:      sradi r{{[0-9]+}},r{{[0-9]+}},63
// ASM-O2:      subfic
// ASM-O2-NEXT: subfe
// ASM-NOT:     bl
// ASM:         blr

function mod_10(x: Int64): Int64;
begin
  mod_10 := x mod 10
end;
// ASM-LABEL:   {{^}}P$POWERPC64_NODES_$$_MOD_10$
// ASM-O0-NOT:  cmpdi cr7
// ASM-O0:      divd r[[Q:[0-9]+]],r[[N:[0-9]+]],r[[D:[0-9]+]]
// ASM-O0-NEXT: mulld r[[Q]],r[[D]],r[[Q]]
// ASM-O0-NEXT: sub r[[Q]],r[[N]],r[[Q]]
// ASM-O2-NOT:  div
// ASM-O2:      mulhd
// ASM-O2:      mulli r{{[0-9]+}},r{{[0-9]+}},10
// ASM-NOT:     bl
// ASM:         blr

function quotient(x, y: Int64): Int64;
begin
  quotient := x div y
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_QUOTIENT$
// ASM:       cmpdi cr7,r[[Y:[0-9]+]],0
// ASM-NEXT:  divd r{{[0-9]+}},r{{[0-9]+}},r[[Y]]
// ASM-NEXT:  bne+ cr7,[[FINE:.L[a-z0-9]+]]
// ASM-NEXT:  bl KZR_DIVBYZERO
// ASM:       {{^}}[[FINE]]:

function shifted_70(x: Int64): Int64;
begin
  shifted_70 := x shl 70
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_SHIFTED_70$
// ASM:       sldi r{{[0-9]+}},r{{[0-9]+}},6

var
  single_var: Single;

function negated_single: Single;
begin
  negated_single := -single_var
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_NEGATED_SINGLE$
// ASM:       lfs f[[F:[0-9]+]],
// ASM-NEXT:  fneg f[[F]],f[[F]]

function unsigned_to_double(x: QWord): Double;
begin
  unsigned_to_double := x
end;
// high * 2^32 + low, each half converted exactly.
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_UNSIGNED_TO_DOUBLE$
// ASM:       rldicl r{{[0-9]+}},r[[X:[0-9]+]],32,32
// ASM-NEXT:  rldicl r{{[0-9]+}},r[[X]],0,32
// ASM:       fcfid
// ASM:       fcfid
// ASM-NEXT:  fmadd
// ASM-NOT:   fcfid
// ASM:       blr

function signed_to_double(x: Int64): Double;
begin
  signed_to_double := x
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_SIGNED_TO_DOUBLE$
// ASM:       fcfid
// ASM-NOT:   fmadd
// ASM-NOT:   fcfid
// ASM:       blr

function longint_to_single(x: LongInt): Single;
begin
  longint_to_single := x
end;
// ASM-LABEL:   {{^}}P$POWERPC64_NODES_$$_LONGINT_TO_SINGLE$
// ASM-O0:      lwa
// ASM:         fcfid f[[F:[0-9]+]],f[[F]]
// ASM-NEXT:    frsp f[[F]],f[[F]]

// Case statements of up to ten labels: a byte and a LongWord, an Int64
// and a QWord selector are compared, a LongInt without negative labels
// is counted down by subtractions that set CR0.
function byte_case(b: Byte): LongInt;
begin
  case b of
    1: byte_case := 10;
    5..7: byte_case := 20;
    200: byte_case := 30;
  else
    byte_case := -1
  end
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_BYTE_CASE$
// ASM-NOT:   addic.
// ASM:       cmplwi cr0,r{{[0-9]+}},
// ASM-NOT:   addic.
// ASM:       blr

function longint_case(v: LongInt): LongInt;
begin
  case v of
    1: longint_case := 10;
    5..7: longint_case := 20;
    8: longint_case := 25;
    70000: longint_case := 30;
    100000..200000: longint_case := 40;
  else
    longint_case := -1
  end
end;
// Below the first label, then 1 - 0, 5 - 1 and the range's 2, 8 - 7,
// 70000 - 8 through a register, 100000 - 70000 and the range's 100000.
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_LONGINT_CASE$
// ASM:       cmpwi cr0,r[[S:[0-9]+]],1
// ASM-NEXT:  blt
// ASM-NEXT:  addic. r[[S]],r[[S]],-1
// ASM-NEXT:  beq
// ASM-NEXT:  addic. r[[S]],r[[S]],-4
// ASM-NEXT:  blt
// ASM-NEXT:  addic. r[[S]],r[[S]],-2
// ASM-NEXT:  ble
// ASM-NEXT:  addic. r[[S]],r[[S]],-1
// ASM-NEXT:  beq
// ASM:       add. r[[S]],r[[S]],r{{[0-9]+}}
// ASM-NEXT:  beq
// ASM-NEXT:  addic. r[[S]],r[[S]],-30000
// ASM-NEXT:  blt
// ASM:       add. r[[S]],r[[S]],r{{[0-9]+}}
// ASM-NEXT:  ble
// ASM-NEXT:  b

function cardinal_case(v: LongWord): LongInt;
begin
  case v of
    1: cardinal_case := 10;
    5..7: cardinal_case := 20;
    70000: cardinal_case := 30;
  else
    cardinal_case := -1
  end
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_CARDINAL_CASE$
// ASM-NOT:   addic.
// ASM:       cmplw
// ASM-NOT:   addic.
// ASM:       blr

function int64_case(v: Int64): LongInt;
begin
  case v of
    1: int64_case := 10;
    5..7: int64_case := 20;
    70000: int64_case := 30;
  else
    int64_case := -1
  end
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_INT64_CASE$
// ASM-NOT:   addic.
// ASM:       cmpd
// ASM-NOT:   addic.
// ASM:       blr

// Eleven close labels: a table of 32-bit distances from its own label
// under optimisation.
function table_case(v: LongInt): LongInt;
begin
  case v of
    0: table_case := 100;
    1: table_case := 101;
    2: table_case := 102;
    3: table_case := 103;
    4: table_case := 104;
    6: table_case := 106;
    7: table_case := 107;
    8: table_case := 108;
    9: table_case := 109;
    10: table_case := 110;
    11: table_case := 111;
  else
    table_case := -1
  end
end;
// ASM-LABEL:   {{^}}P$POWERPC64_NODES_$$_TABLE_CASE$
// ASM-O2:      sldi r[[I:[0-9]+]],r[[I]],2
// ASM-O2:      mtctr
// ASM-O2-NEXT: bctr
// ASM-O2-NEXT: {{^}}[[TABLE:.L[a-z0-9]+]]:
// ASM-O2-NEXT: .long {{.+}}-[[TABLE]]{{$}}
// ASM-O0-NOT:  bctr
// ASM:         blr

function truncated(d: Double): Int64;
begin
  truncated := Trunc(d)
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_TRUNCATED$
// ASM:       fctidz f[[F:[0-9]+]],
// ASM-NEXT:  stfd f[[F]],
// ASM-NOT:   bl
// ASM:       blr

procedure prefetched(p: PInt64);
begin
  Prefetch(p^)
end;
// ASM-LABEL: {{^}}P$POWERPC64_NODES_$$_PREFETCHED$
// ASM:       dcbt r0,r{{[0-9]+}}

const
  case_inputs: array[0..12] of Int64 = (0, 1, 2, 5, 7, 8, 9, 200, 70000, 99999, 100000, 200000, 200001);

var
  i: LongInt;
  value: Int64;

begin
{$if defined(OVERFLOW)}
  print_int(checked_product(4294967296, 4294967295));
  print_int(checked_product(4294967296, 4294967296));
  // OVF:     -4294967296
  // OVF-NOT: {{.}}
{$else}
  print_part(Ord(is_70000(70000))); print_part(Ord(is_70000(70000 + 65536 * 65536)));
  print_part(Ord(is_70000(4464))); print_char(#10);
  // CHECK: 1 0 0
  print_part(Ord(is_all_ones(QWord(-1)))); print_part(Ord(is_all_ones(4294967295)));
  print_part(Ord(below_all_ones(QWord(-2)))); print_part(Ord(below_all_ones(QWord(-1)))); print_char(#10);
  // CHECK-NEXT: 1 0 1 0
  print_part(Ord(byte_below(1, 255))); print_part(Ord(byte_below(255, 1)));
  print_part(Ord(byte_below_200(199))); print_part(Ord(byte_below_200(200))); print_part(Ord(byte_below_200(255)));
  print_char(#10);
  // CHECK-NEXT: 1 0 1 0 0
  print_int(checked_product(4294967296, 4294967295));
  // CHECK-NEXT: -4294967296
  print_part(mod_8(-9)); print_part(mod_8(9)); print_part(mod_8(-8)); print_part(mod_8(-1));
  print_part(mod_8(-9223372036854775807 - 1)); print_part(mod_8(9223372036854775807)); print_char(#10);
  // CHECK-NEXT: -1 1 0 -1 0 7
  print_part(mod_10(-17)); print_part(mod_10(17)); print_part(mod_10(-9223372036854775807 - 1));
  print_part(mod_10(9223372036854775807)); print_char(#10);
  // CHECK-NEXT: -7 7 -8 7
  print_part(quotient(17, 5)); print_part(quotient(-17, 5)); print_part(quotient(17, -5)); print_char(#10);
  // CHECK-NEXT: 3 -3 -3
  print_part(shifted_70(1)); print_part(shifted_70(-3)); print_char(#10);
  // CHECK-NEXT: 64 -192
  single_var := 2.5;
  print_double(negated_single);
  // CHECK-NEXT: -2500
  print_part(Ord(unsigned_to_double(QWord(9223372036854775809)) = 9223372036854775808.0));
  print_part(Ord(unsigned_to_double(QWord(-1)) = 18446744073709551616.0));
  print_part(Ord(unsigned_to_double(4294967297) = 4294967297.0));
  print_part(Ord(signed_to_double(-9223372036854775807) = -9223372036854775808.0)); print_char(#10);
  // CHECK-NEXT: 1 1 1 1
  print_double(longint_to_single(-7));
  print_part(Ord(longint_to_single(16777217) = 16777216.0)); print_char(#10);
  // CHECK-NEXT: -7000
  // CHECK-NEXT: 1
  for i := 0 to High(case_inputs) do begin
    value := case_inputs[i];
    if value <= 255 then print_part(byte_case(Byte(value))) else print_part(-2);
    print_part(longint_case(LongInt(value))); print_part(cardinal_case(LongWord(value))); print_part(int64_case(value));
    print_char(#10)
  end;
  // CHECK-NEXT: -1 -1 -1 -1
  // CHECK-NEXT: 10 10 10 10
  // CHECK-NEXT: -1 -1 -1 -1
  // CHECK-NEXT: 20 20 20 20
  // CHECK-NEXT: 20 20 20 20
  // CHECK-NEXT: -1 25 -1 -1
  // CHECK-NEXT: -1 -1 -1 -1
  // CHECK-NEXT: 30 -1 -1 -1
  // CHECK-NEXT: -2 30 30 30
  // CHECK-NEXT: -2 -1 -1 -1
  // CHECK-NEXT: -2 40 -1 -1
  // CHECK-NEXT: -2 40 -1 -1
  // CHECK-NEXT: -2 -1 -1 -1
  print_part(longint_case(-5)); print_part(longint_case(-2147483647 - 1)); print_char(#10);
  // CHECK-NEXT: -1 -1
  for i := -1 to 12 do print_part(table_case(i));
  print_char(#10);
  // CHECK-NEXT: -1 100 101 102 103 104 -1 106 107 108 109 110 111 -1
  print_part(truncated(-2.75)); print_part(truncated(1e15 + 0.5)); print_char(#10);
  // CHECK-NEXT: -2 1000000000000000
  value := 5;
  prefetched(@value);
  print_int(value)
  // CHECK-NEXT: 5
{$endif}
end.
