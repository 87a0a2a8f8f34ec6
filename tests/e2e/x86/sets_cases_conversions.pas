// The i386 code of set membership, case statements and conversions, run
// natively under the x87, SSE2 and AVX2 forms with the same output: the in
// test of a constant set of few runs as compares and jumps (a whole byte by
// stc, a single element by cmp, stc and clc where ranges make the carry the
// answer), five members compared, six as a bit test (compared when
// optimising for size), four beside a small set's bit test by bits too;
// with code tuned for the Pentium 4 a case statement tests up to 18 labels
// one by one when its labels cover the selector's type and 16 otherwise,
// one label more makes a jump table, whose holes lead to the else part,
// also from position-independent code, and seventy spread labels a search
// tree; a signed selector with no negative label is tested with signed
// conditions; a LongWord and a QWord with its top bit set become the
// unsigned values, Int64 is loaded by fild even where doubles live in SSE
// registers, a SmallInt becomes a single by cvtsi2ss there; -0.0 and 1.0
// are loaded by instruction, 2.0 from data; a cast to a Boolean keeps the
// value, an implicit conversion gives 0 or 1 (or all ones), also of a
// condition evaluated as jumps; an implicit conversion to Comp is warned
// about.
// REQUIRES: cpu-i386, statement-codegen, conversion-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %{prt0_object} && %{helper_object}
// RUN: %qxc -vw -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s 2>&1 | FileCheck %s --check-prefix=MSG
// RUN: %run ./sets_cases_conversions | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=ASM,X87 --input-file=sets_cases_conversions.s
// RUN: %qxc -Os -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./sets_cases_conversions | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefix=SIZE --input-file=sets_cases_conversions.s
// RUN: %qxc -O1 -OpPENTIUM4 -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./sets_cases_conversions | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefix=P4 --input-file=sets_cases_conversions.s
// RUN: %qxc -O1 -OpPENTIUM4 -Cg -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./sets_cases_conversions | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefix=PIC --input-file=sets_cases_conversions.s
// RUN: %qxc -O1 -OpPENTIUM4 -Cg -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./sets_cases_conversions | FileCheck %s
// RUN: %qxc -CfSSE2 -Aas -a -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t %s
// RUN: %run ./sets_cases_conversions | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=VEC,SSE --input-file=sets_cases_conversions.s
// RUN: %qxc -CfAVX2 -CpCOREAVX2 -Fu%{inputs:units} -Fi%{inputs:run} -FU%t -FE%t -Aas -a %s
// RUN: %run ./sets_cases_conversions | FileCheck %s
// RUN: %{unoptimised} FileCheck %s --check-prefixes=VEC,AVX --input-file=sets_cases_conversions.s
program sets_cases_conversions;
{$mode objkzr}
{$I helper.inc}

type
  TSmall = 0..31;
  TFull18 = 0..17;
  TFull19 = 0..18;
  THalves = record lo, hi: LongWord end;
  TTest = function(b: Byte): Boolean;
  TCase = function(v: LongInt): Int64;

var
  u32: LongWord; u64: QWord; s64: Int64; s16: SmallInt; i32: LongInt;
  d: Double; s: Single; c: Comp;
  halves: THalves absolute s64;
  bo: Boolean; wb: WordBool; lb: LongBool; qb: QWordBool; b64: Boolean64;

// ASM-LABEL: _$$_ALL_BYTES$BYTE$$BOOLEAN:
// ASM-NOT: cmp
// ASM: stc
// ASM-NEXT: jmp [[HIT:.Lj[0-9]+]]
// ASM-NEXT: [[HIT]]:
// ASM-NEXT: setcb
function all_bytes(b: Byte): Boolean; begin all_bytes := b in [0..255] end;
// ASM-LABEL: _$$_THREE$BYTE$$BOOLEAN:
// ASM: cmpl $3,[[R:%e[a-d]x]]
// ASM-NEXT: je [[HIT:.Lj[0-9]+]]
// ASM-NEXT: [[HIT]]:
// ASM-NEXT: seteb
function three(b: Byte): Boolean; begin three := TSmall(b) in [3] end;
// ASM-LABEL: _$$_ONE_THEN_RANGE$BYTE$$BOOLEAN:
// ASM: cmpl $1,[[R:%e[a-d]x]]
// ASM-NEXT: stc
// ASM-NEXT: je [[HIT:.Lj[0-9]+]]
// ASM-NEXT: subl $5,[[R]]
// ASM-NEXT: cmpl $5,[[R]]
// ASM-NEXT: jb [[HIT]]
// ASM-NEXT: [[HIT]]:
// ASM-NEXT: setcb
function one_then_range(b: Byte): Boolean; begin one_then_range := b in [1, 5..9] end;
// ASM-LABEL: _$$_RANGE_THEN_ONE$BYTE$$BOOLEAN:
// ASM: subl $5,[[R:%e[a-d]x]]
// ASM-NEXT: cmpl $5,[[R]]
// ASM-NEXT: jb [[HIT:.Lj[0-9]+]]
// ASM-NEXT: cmpl $15,[[R]]
// ASM-NEXT: stc
// ASM-NEXT: je [[HIT]]
// ASM-NEXT: clc
// ASM-NEXT: [[HIT]]:
// ASM-NEXT: setcb
function range_then_one(b: Byte): Boolean; begin range_then_one := b in [5..9, 20] end;
// ASM-LABEL: _$$_SIX$BYTE$$BOOLEAN:
// ASM: btl
// ASM-NEXT: {{^}}.Lj
// ASM-NEXT: setcb
function six(b: Byte): Boolean; begin six := b in [1, 3, 5, 7, 9, 11] end;
// Five members are the most compared one by one.
// ASM-LABEL: _$$_FIVE$BYTE$$BOOLEAN:
// ASM-NOT: bt
// ASM: cmpl $9,
// ASM-NEXT: je
// ASM-NEXT: {{^}}.Lj
// ASM-NEXT: seteb
function five(b: Byte): Boolean; begin five := b in [1, 3, 5, 7, 9] end;
// Optimising for size, six members are compared one by one.
// SIZE-LABEL: _$$_SIX$BYTE$$BOOLEAN:
// SIZE-NOT: bt
// SIZE: cmpl $11,
// SIZE-NEXT: je
// SIZE-NEXT: {{^}}.Lj
// SIZE-NEXT: seteb
// Beside a small set's bit test, four members are too many to compare.
// ASM-LABEL: _$$_FOUR$BYTE$$BOOLEAN:
// ASM-NOT: je
// ASM: btl
function four(b: Byte): Boolean; begin four := TSmall(b) in [1, 3, 5, 7] end;

// Tuned for the Pentium 4: 18 labels that cover the selector's type are
// tested one by one, 19 make a table; 16 labels of a Byte selector are tested
// one by one, 17 make a table behind a range check.
// P4-LABEL: _$$_FULL18$LONGINT$$INT64:
// P4-NOT: jmp *
// P4: subb $1,
// P4-LABEL: _$$_FULL19$LONGINT$$INT64:
// P4-NOT: {{^}}.Lj
// The selector's zero extension (folded into its load by the peephole
// optimiser, or an and of the loaded register) indexes the table.
// P4: movzbl {{%al|-4\(%ebp\)}},%eax
// P4-NEXT: jmp *[[TABLE:.*_Ld[0-9]+]](,%eax,4)
// P4-LABEL: _$$_PART16$LONGINT$$INT64:
// P4-NOT: jmp *
// P4: subb $1,
// P4-LABEL: _$$_PART17$LONGINT$$INT64:
// P4: cmpb $16,%al
// P4-NEXT: ja [[ELSE:.Lj[0-9]+]]
// P4-NEXT: {{movzbl %al,%eax|andl \$255,%eax}}
// P4-NEXT: jmp *{{.*}}_Ld{{[0-9]+}}(,%eax,4)
// P4-LABEL: _$$_HOLES$LONGINT$$INT64:
// P4: subb $1,%al
// P4-NEXT: cmpb $28,%al
// P4-NEXT: ja [[ELSE:.Lj[0-9]+]]
// P4: jmp *[[TABLE:.*_Ld[0-9]+]](,%eax,4)
// P4: [[TABLE]]:
// P4-NEXT: .long .Lj{{[0-9]+}}
// P4-NEXT: .long .Lj{{[0-9]+}}
// P4-NEXT: .long [[ELSE]]
// P4-NEXT: .long .Lj{{[0-9]+}}
// Position-independent code adds the global offset table's register to the
// entry before the jump.
// PIC-LABEL: _$$_HOLES$LONGINT$$INT64:
// PIC: call kzr_geteipase[[GOT:[bc]x]]
// PIC: ja [[ELSE:.Lj[0-9]+]]
// PIC-NEXT: {{movzbl %al,%eax|andl \$255,%eax}}
// PIC-NEXT: movl [[TABLE:.*_Ld[0-9]+]]@GOT(%e[[GOT]]),[[BASE:%e[a-z]+]]
// PIC-NEXT: movl ([[BASE]],%eax,4),[[TARGET:%e[a-z]+]]
// PIC-NEXT: addl %e[[GOT]],[[TARGET]]
// PIC-NEXT: jmp *[[TARGET]]
// PIC: [[TABLE]]:
// PIC-NEXT: .long .Lj{{[0-9]+}}-_GLOBAL_OFFSET_TABLE_
// PIC-NEXT: .long .Lj{{[0-9]+}}-_GLOBAL_OFFSET_TABLE_
// PIC-NEXT: .long [[ELSE]]-_GLOBAL_OFFSET_TABLE_
function full18(v: LongInt): Int64;
begin
  full18 := -1;
  case TFull18(v) of
    0: full18 := 100; 1: full18 := 101; 2: full18 := 102; 3: full18 := 103; 4: full18 := 104;
    5: full18 := 105; 6: full18 := 106; 7: full18 := 107; 8: full18 := 108; 9: full18 := 109;
    10: full18 := 110; 11: full18 := 111; 12: full18 := 112; 13: full18 := 113; 14: full18 := 114;
    15: full18 := 115; 16: full18 := 116; 17: full18 := 117;
  end
end;

function full19(v: LongInt): Int64;
begin
  full19 := -1;
  case TFull19(v) of
    0: full19 := 100; 1: full19 := 101; 2: full19 := 102; 3: full19 := 103; 4: full19 := 104;
    5: full19 := 105; 6: full19 := 106; 7: full19 := 107; 8: full19 := 108; 9: full19 := 109;
    10: full19 := 110; 11: full19 := 111; 12: full19 := 112; 13: full19 := 113; 14: full19 := 114;
    15: full19 := 115; 16: full19 := 116; 17: full19 := 117; 18: full19 := 118;
  end
end;

function part16(v: LongInt): Int64;
begin
  part16 := -1;
  case Byte(v) of
    0: part16 := 100; 1: part16 := 101; 2: part16 := 102; 3: part16 := 103; 4: part16 := 104;
    5: part16 := 105; 6: part16 := 106; 7: part16 := 107; 8: part16 := 108; 9: part16 := 109;
    10: part16 := 110; 11: part16 := 111; 12: part16 := 112; 13: part16 := 113; 14: part16 := 114;
    15: part16 := 115;
  end
end;

function part17(v: LongInt): Int64;
begin
  part17 := -1;
  case Byte(v) of
    0: part17 := 100; 1: part17 := 101; 2: part17 := 102; 3: part17 := 103; 4: part17 := 104;
    5: part17 := 105; 6: part17 := 106; 7: part17 := 107; 8: part17 := 108; 9: part17 := 109;
    10: part17 := 110; 11: part17 := 111; 12: part17 := 112; 13: part17 := 113; 14: part17 := 114;
    15: part17 := 115; 16: part17 := 116;
  end
end;

function holes(v: LongInt): Int64;
begin
  holes := -1;
  case Byte(v) of
    1: holes := 100; 2: holes := 101; 4: holes := 102; 5: holes := 103; 7: holes := 104;
    8: holes := 105; 10: holes := 106; 11: holes := 107; 13: holes := 108; 14: holes := 109;
    16: holes := 110; 17: holes := 111; 19: holes := 112; 20: holes := 113; 22: holes := 114;
    23: holes := 115; 25: holes := 116; 26: holes := 117; 28: holes := 118; 29: holes := 119;
  end
end;
// Seventy spread labels of a LongInt make a search tree whose nodes reuse
// the flags of the lower compare for the upper one.
// P4-LABEL: _$$_TREE$LONGINT$$INT64:
// P4: cmpl $1258,[[SEL:%e[a-z]+]]
// P4-NEXT: jl
// P4-NEXT: jg
// P4-NEXT: jmp
// A range's node compares both bounds; a value between two labels of the
// same parent bound needs one compare.
// P4: testl [[SEL]],[[SEL]]
// P4-NEXT: jl [[ELSE:.Lj[0-9]+]]
// P4-NEXT: cmpl $3,[[SEL]]
// P4-NEXT: jg [[ELSE]]
// P4: cmpl $74,[[SEL]]
// P4-NEXT: jne [[ELSE]]
function tree(v: LongInt): Int64;
begin
  tree := -1;
  case v of
    0..3: tree := 100; 37: tree := 101; 74: tree := 102; 111: tree := 103; 148: tree := 104;
    185..188: tree := 105; 222: tree := 106; 259: tree := 107; 296: tree := 108; 333: tree := 109;
    370..373: tree := 110; 407: tree := 111; 444: tree := 112; 481: tree := 113; 518: tree := 114;
    555..558: tree := 115; 592: tree := 116; 629: tree := 117; 666: tree := 118; 703: tree := 119;
    740..743: tree := 120; 777: tree := 121; 814: tree := 122; 851: tree := 123; 888: tree := 124;
    925..928: tree := 125; 962: tree := 126; 999: tree := 127; 1036: tree := 128; 1073: tree := 129;
    1110..1113: tree := 130; 1147: tree := 131; 1184: tree := 132; 1221: tree := 133; 1258: tree := 134;
    1295..1298: tree := 135; 1332: tree := 136; 1369: tree := 137; 1406: tree := 138; 1443: tree := 139;
    1480..1483: tree := 140; 1517: tree := 141; 1554: tree := 142; 1591: tree := 143; 1628: tree := 144;
    1665..1668: tree := 145; 1702: tree := 146; 1739: tree := 147; 1776: tree := 148; 1813: tree := 149;
    1850..1853: tree := 150; 1887: tree := 151; 1924: tree := 152; 1961: tree := 153; 1998: tree := 154;
    2035..2038: tree := 155; 2072: tree := 156; 2109: tree := 157; 2146: tree := 158; 2183: tree := 159;
    2220..2223: tree := 160; 2257: tree := 161; 2294: tree := 162; 2331: tree := 163; 2368: tree := 164;
    2405..2408: tree := 165; 2442: tree := 166; 2479: tree := 167; 2516: tree := 168; 2553: tree := 169;
  end
end;
// Signed conditions for a ShortInt selector whose labels are not negative.
// ASM-LABEL: _$$_SIGNED$LONGINT$$INT64:
// ASM: testb [[R:%[a-d]l]],[[R]]
// ASM-NEXT: jl [[ELSE:.Lj[0-9]+]]
// ASM-NEXT: subb $3,[[R]]
// ASM-NEXT: jle
// ASM-NEXT: subb $2,[[R]]
// ASM-NEXT: je
// ASM-NEXT: subb $2,[[R]]
// ASM-NEXT: jl [[ELSE]]
// ASM-NEXT: subb $2,[[R]]
// ASM-NEXT: jle
// ASM-NEXT: subb $11,[[R]]
// ASM-NEXT: je
// ASM-NEXT: jmp [[ELSE]]
function signed(v: LongInt): Int64;
begin
  signed := -1;
  case ShortInt(v) of
    0..3: signed := 100; 5: signed := 101; 7..9: signed := 102; 20: signed := 103;
  end
end;
// Order-sensitive checksums of the answers for 0 .. count - 1.
procedure sweep_in(test: TTest; count: Int64);
var v, hits, h: Int64;
begin
  v := 0; hits := 0; h := 0;
  while less(v, count) do begin
    hits := add(hits, Ord(test(v)));
    h := add(add(h, h), Ord(test(v)));
    v := add(v, 1)
  end;
  print_int(hits); print_int(h)
end;

procedure sweep_case(selected: TCase; count: Int64);
var v, total, h: Int64;
begin
  v := 0; total := 0; h := 0;
  while less(v, count) do begin
    total := add(total, selected(v));
    h := add(add(h, h), selected(v));
    v := add(v, 1)
  end;
  print_int(total); print_int(h)
end;

begin
  // CHECK: {{^}}256{{$}}
  // CHECK-NEXT: {{^}}-1{{$}}
  // CHECK-NEXT: {{^}}1{{$}}
  // CHECK-NEXT: {{^}}268435456{{$}}
  // CHECK-NEXT: {{^}}6{{$}}
  // CHECK-NEXT: {{^}}1203765248{{$}}
  // CHECK-NEXT: {{^}}6{{$}}
  // CHECK-NEXT: {{^}}130025472{{$}}
  // CHECK-NEXT: {{^}}6{{$}}
  // CHECK-NEXT: {{^}}1431306240{{$}}
  // CHECK-NEXT: {{^}}4{{$}}
  // CHECK-NEXT: {{^}}1426063360{{$}}
  // CHECK-NEXT: {{^}}5{{$}}
  // CHECK-NEXT: {{^}}1430257664{{$}}
  // CHECK-NEXT: {{^}}1953{{$}}
  // CHECK-NEXT: {{^}}26476425{{$}}
  // CHECK-NEXT: {{^}}2071{{$}}
  // CHECK-NEXT: {{^}}52952968{{$}}
  // CHECK-NEXT: {{^}}1716{{$}}
  // CHECK-NEXT: {{^}}105904289{{$}}
  // CHECK-NEXT: {{^}}1833{{$}}
  // CHECK-NEXT: {{^}}105905225{{$}}
  // CHECK-NEXT: {{^}}2176{{$}}
  // CHECK-NEXT: {{^}}731020963425{{$}}
  // CHECK-NEXT: {{^}}12492{{$}}
  // CHECK-NEXT: {{^}}11962686510202881{{$}}
  // CHECK-NEXT: {{^}}663{{$}}
  // CHECK-NEXT: {{^}}1{{$}}
  sweep_in(@all_bytes, 256);
  sweep_in(@three, 32);
  sweep_in(@one_then_range, 32);
  sweep_in(@range_then_one, 32);
  sweep_in(@six, 32);
  sweep_in(@four, 32);
  sweep_in(@five, 32);
  sweep_case(@full18, 18);
  sweep_case(@full19, 19);
  sweep_case(@part16, 20);
  sweep_case(@part17, 20);
  sweep_case(@holes, 34);
  sweep_case(@tree, 2600);
  sweep_case(@signed, 256);

  // The LongWord through a zero-extended 64-bit temporary: 4294967295.0.
  // X87-LABEL: PASCALMAIN:
  // VEC-LABEL: PASCALMAIN:
  // X87: movl $0,-4(%ebp)
  // X87-NEXT: fildq -8(%ebp)
  u32 := 4294967295; d := u32; print_bytes(d, 8);
  // CHECK-NEXT: {{^}} 0 0 224 255 255 255 239 65{{$}}
  // A QWord with the top bit set gets 2^64 added after the signed load.
  // X87: btl $31,U_$P$SETS_CASES_CONVERSIONS_$$_U64+4
  // X87-NEXT: fildq U_$P$SETS_CASES_CONVERSIONS_$$_U64
  // X87-NEXT: jnc [[DONE:.Lj[0-9]+]]
  // X87-NEXT: fadds [[TWO64:.*_Ld[0-9]+]]
  // X87-NEXT: [[DONE]]:
  fill_bytes(u64, 8, 248); d := u64; print_bytes(d, 8);
  // CHECK-NEXT: {{^}} 95 127 159 191 223 255 239 67{{$}}
  fill_bytes(u64, 8, 1); d := u64; print_bytes(d, 8);
  // CHECK-NEXT: {{^}} 4 6 8 10 12 14 160 67{{$}}
  // A QWord in a register pair has its top bit tested before it is stored.
  // X87: btl $31,%e{{[a-d]}}x
  // X87-NEXT: movl
  // X87-NEXT: movl
  // X87-NEXT: fildq
  // X87-NEXT: jnc
  d := QWord(add(-8, 0)); print_bytes(d, 8);
  // CHECK-NEXT: {{^}} 0 0 0 0 0 0 240 67{{$}}
  // A LongInt from memory or from a register.
  // VEC: cvtsi2ssl U_$P$SETS_CASES_CONVERSIONS_$$_I32,%xmm
  i32 := -123; s := i32; d := s; print_double(d);
  // CHECK-NEXT: {{^}}-123000{{$}}
  // SSE: cvtsi2ssl %e{{[a-d]}}x,%xmm
  s := LongInt(add(-7, 0)); d := s; print_double(d);
  // CHECK-NEXT: {{^}}-7000{{$}}
  // Int64 is loaded by fild where doubles live in SSE registers too.
  // X87: fildq U_$P$SETS_CASES_CONVERSIONS_$$_S64
  // VEC: fildq U_$P$SETS_CASES_CONVERSIONS_$$_S64
  // VEC-NOT: cvtsi2sd
  s64 := -987654321; d := s64; print_double(d);
  // CHECK-NEXT: {{^}}-987654321000{{$}}
  // The SmallInt is widened to 32 bits first.
  // X87: movswl U_$P$SETS_CASES_CONVERSIONS_$$_S16,%eax
  // X87: fildl
  // VEC: movswl U_$P$SETS_CASES_CONVERSIONS_$$_S16,[[R:%e[a-z]+]]
  // SSE-NEXT: cvtsi2ssl [[R]],[[X:%xmm[0-9]+]]
  // AVX-NEXT: vcvtsi2ssl [[R]],[[X:%xmm[0-9]+]],[[X]]
  s16 := -300; s := s16; d := s; print_double(d);
  // CHECK-NEXT: {{^}}-300000{{$}}
  // X87: fldz
  // X87-NEXT: fchs
  d := -0.0; print_bytes(d, 8);
  // CHECK-NEXT: {{^}} 0 0 0 0 0 0 0 128{{$}}
  // X87: fld1
  // X87-NOT: fld1
  // X87-NOT: fldz
  d := 1.0; print_double(d);
  // CHECK-NEXT: {{^}}1000{{$}}
  d := 2.0; print_double(d);
  // CHECK-NEXT: {{^}}2000{{$}}
  d := 2.5; c := d; print_int(Int64(c)); // MSG: sets_cases_conversions.pas([[@LINE]],{{[0-9]+}}) Warning: Automatic type conversion from floating type to COMP which is an integer type
  // MSG-NOT: Warning: Automatic type conversion
  // CHECK-NEXT: {{^}}2{{$}}
  c := Comp(d);

  i32 := 256; lb := LongBool(i32); print_int(LongInt(lb));
  // CHECK-NEXT: {{^}}256{{$}}
  bo := lb; print_int(Ord(bo));
  // CHECK-NEXT: {{^}}1{{$}}
  // Only the high half of the QWordBool is set.
  halves.lo := 0; halves.hi := 1; qb := QWordBool(s64); print_int(Int64(qb));
  // CHECK-NEXT: {{^}}4294967296{{$}}
  bo := qb; print_int(Ord(bo));
  // CHECK-NEXT: {{^}}1{{$}}
  wb := qb; print_int(SmallInt(wb));
  // CHECK-NEXT: {{^}}-1{{$}}
  bo := True; qb := bo; print_int(Int64(qb));
  // CHECK-NEXT: {{^}}-1{{$}}
  // A condition evaluated as jumps: 1, or all ones in both halves.
  // X87: movl $-1,[[LOW:%e[a-d]x]]
  // X87-NEXT: jmp [[JOIN:.Lj[0-9]+]]
  // X87-NEXT: {{^}}.Lj{{[0-9]+}}:
  // X87-NEXT: movl $0,[[LOW]]
  // X87-NEXT: [[JOIN]]:
  // X87-NEXT: movl [[LOW]],%e{{[a-d]}}x
  qb := less(1, 2) and less(2, 3); print_int(Int64(qb));
  // CHECK-NEXT: {{^}}-1{{$}}
  qb := less(1, 2) and less(3, 2); print_int(Int64(qb));
  // CHECK-NEXT: {{^}}0{{$}}
  lb := less(2, 1) or less(2, 3); print_int(LongInt(lb));
  // CHECK-NEXT: {{^}}-1{{$}}
  b64 := less(1, 2) and less(2, 3); print_int(Int64(b64));
  // CHECK-NEXT: {{^}}1{{$}}
  // The 2^64 of the QWord correction, a single.
  // X87: [[TWO64]]:
  // X87-NEXT: .long 1602224128
end.
