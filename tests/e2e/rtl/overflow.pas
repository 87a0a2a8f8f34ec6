// Integer overflow under {$Q+}: 64-bit signed and unsigned +, -, *, negation,
// Inc and Dec, with register and constant operands, end the program with
// run-time error 215 and the library's report, inside the routine that
// overflowed; values at the edges of each range pass.  LongInt and LongWord
// operands compute in 64 bits, so their sums and products do not overflow;
// a narrow result that does not fit is caught by the range check of its
// store ({$R+}, error 201).  Pointer arithmetic is never checked, and under
// {$Q-} the same operations wrap around.  The case to fail is the program's
// parameter; without one, only the passing cases run.
// REQUIRES: rtl, memory-codegen, cpu-aarch64
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t -a %s
// RUN: %run ./overflow > none.out 2> none.err
// RUN: FileCheck --check-prefix=NONE %s < none.out
// RUN: count 0 < none.err
// RUN: FileCheck --check-prefix=ASM %s < overflow.s
// RUN: for n in $(seq 1 27); do \
// RUN:   %run ./overflow $n > $n.out 2> $n.err; s=$?; \
// RUN:   test $s -eq 215 || { echo "case $n: status $s"; exit 1; }; \
// RUN:   grep -q "^case $n$" $n.out && ! grep -q after $n.out || { echo "case $n: output"; cat $n.out; exit 1; }; \
// RUN:   FileCheck --check-prefix=REPORT%{ptr_hex} -DN=215 %s < $n.err || exit 1; \
// RUN: done
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm overflow 'P$OVERFLOW_$$_MUL_U64$QWORD$QWORD$$QWORD' < 8.err
// RUN: python3 %{inputs}/in_routine.py %{tool_prefix}nm overflow 'P$OVERFLOW_$$_DEC_U64$QWORD$QWORD' < 19.err
// RUN: %run ./overflow 28 > 28.out 2> 28.err; test $? -eq 201
// RUN: FileCheck --check-prefix=REPORT%{ptr_hex} -DN=201 %s < 28.err
program overflow;

type
  PWord = ^Word;

var
  hi, lo, one, minus1, two, r: Int64;
  uhi, uone, uzero, u: QWord;
  lhi, llo, l: LongInt;
  lwhi: LongWord;
  words: array[0..3] of Word;
  p: PWord;
  n, code: LongInt;

{$Q+}
function add_s64(x, y: Int64): Int64; begin add_s64 := x + y end;
function sub_s64(x, y: Int64): Int64; begin sub_s64 := x - y end;
function mul_s64(x, y: Int64): Int64; begin mul_s64 := x * y end;
function neg_s64(x: Int64): Int64; begin neg_s64 := -x end;
function add_u64(x, y: QWord): QWord; begin add_u64 := x + y end;
function sub_u64(x, y: QWord): QWord; begin sub_u64 := x - y end;
function mul_u64(x, y: QWord): QWord; begin mul_u64 := x * y end;

// Constant operands: an immediate, a negative one (which must not lose the
// test when it becomes the other operation), a constant on the left, and a
// power of two that stays a multiplication.
function plus5_s64(x: Int64): Int64; begin plus5_s64 := x + 5 end;
function minus_minus5_s64(x: Int64): Int64; begin minus_minus5_s64 := x - (-5) end;
function plus_minus5_s64(x: Int64): Int64; begin plus_minus5_s64 := x + (-5) end;
function five_minus_s64(x: Int64): Int64; begin five_minus_s64 := 5 - x end;
function times4_s64(x: Int64): Int64; begin times4_s64 := x * 4 end;
function times3_s64(x: Int64): Int64; begin times3_s64 := x * 3 end;
function minus5_u64(x: QWord): QWord; begin minus5_u64 := x - 5 end;
function five_minus_u64(x: QWord): QWord; begin five_minus_u64 := 5 - x end;
function plus_max_u64(x: QWord): QWord; begin plus_max_u64 := x + $FFFFFFFFFFFFFFFF end;
function times4_u64(x: QWord): QWord; begin times4_u64 := x * 4 end;

procedure inc_s64(var x: Int64; by: Int64); begin Inc(x, by) end;
procedure dec_s64(var x: Int64; by: Int64); begin Dec(x, by) end;
procedure inc_u64(var x: QWord; by: QWord); begin Inc(x, by) end;
procedure dec_u64(var x: QWord; by: QWord); begin Dec(x, by) end;
procedure inc1_s64(var x: Int64); begin Inc(x) end;
procedure dec1_s64(var x: Int64); begin Dec(x) end;
procedure inc1_u64(var x: QWord); begin Inc(x) end;
procedure dec1_u64(var x: QWord); begin Dec(x) end;

function add_s32(x, y: LongInt): Int64; begin add_s32 := x + y end;
function mul_s32(x, y: LongInt): Int64; begin mul_s32 := x * y end;
function add_u32(x, y: LongWord): QWord; begin add_u32 := x + y end;

{$R+}
function add_s32_narrow(x, y: LongInt): LongInt; begin add_s32_narrow := x + y end;
{$R-}

// Pointer arithmetic has no check.
function pointer_steps(q: PWord): Int64;
var
  e: PWord;
begin
  e := q + 3;
  q := q + 1;
  e := e - 1;
  pointer_steps := e - q
end;
// ASM-LABEL: {{^}}P$OVERFLOW_$$_POINTER_STEPS$PWORD$$INT64:
// ASM-NOT:   KZR_OVERFLOW
// ASM:       ret
{$Q-}

function wrap_add(x, y: Int64): Int64; begin wrap_add := x + y end;
function wrap_mul(x, y: QWord): QWord; begin wrap_mul := x * y end;
function wrap_neg(x: Int64): Int64; begin wrap_neg := -x end;
// ASM-LABEL: {{^}}P$OVERFLOW_$$_WRAP_ADD$INT64$INT64$$INT64:
// ASM-NOT:   KZR_OVERFLOW
// ASM:       ret
// ASM-LABEL: {{^}}P$OVERFLOW_$$_WRAP_MUL$QWORD$QWORD$$QWORD:
// ASM-NOT:   KZR_OVERFLOW
// ASM:       ret
// ASM-LABEL: {{^}}P$OVERFLOW_$$_WRAP_NEG$INT64$$INT64:
// ASM-NOT:   kzr_overflow
// ASM:       ret

begin
  hi := High(Int64); lo := Low(Int64); one := 1; minus1 := -1; two := 2;
  uhi := High(QWord); uone := 1; uzero := 0;
  lhi := High(LongInt); llo := Low(LongInt); lwhi := High(LongWord);
  n := 0;
  if ParamCount > 0 then Val(ParamStr(1), n, code);
  if n = 0 then
  begin
    // The last values that fit.
    writeln(add_s64(hi - 1, one), ' ', add_s64(lo, minus1 + 2), ' ', sub_s64(lo + 1, one), ' ', sub_s64(minus1, hi));
    writeln(mul_s64(hi div 2, two), ' ', mul_s64(lo div 2, two), ' ', mul_s64(hi, minus1), ' ', mul_s64(-3037000499, 3037000499));
    writeln(neg_s64(hi), ' ', neg_s64(lo + 1));
    writeln(add_u64(uhi - 1, uone), ' ', sub_u64(uone, uone), ' ', mul_u64(uhi div 3, 3), ' ', mul_u64(4294967296, 4294967295));
    writeln(plus5_s64(hi - 5), ' ', minus_minus5_s64(hi - 5), ' ', plus_minus5_s64(lo + 5), ' ', five_minus_s64(lo + 6));
    writeln(times4_s64(hi div 4), ' ', times3_s64(lo div 3), ' ', minus5_u64(5), ' ', five_minus_u64(5));
    writeln(plus_max_u64(uzero), ' ', times4_u64(uhi div 4));
    r := hi - 2; inc_s64(r, one); inc1_s64(r); write(r);
    r := lo + 2; dec_s64(r, one); dec1_s64(r); write(' ', r);
    u := uhi - 2; inc_u64(u, uone); inc1_u64(u); write(' ', u);
    u := 2; dec_u64(u, uone); dec1_u64(u); writeln(' ', u);
    writeln(add_s32(lhi, lhi), ' ', add_s32(llo, llo), ' ', mul_s32(llo, llo), ' ', add_u32(lwhi, lwhi));
    writeln(add_s32_narrow(lhi - 1, 1), ' ', add_s32_narrow(llo, 0));
    writeln(pointer_steps(@words[0]));
    writeln(wrap_add(hi, one), ' ', wrap_mul(uhi, 2), ' ', wrap_neg(lo));
  end;
  // NONE:      9223372036854775807 -9223372036854775807 -9223372036854775808 -9223372036854775808
  // NONE-NEXT: 9223372036854775806 -9223372036854775808 -9223372036854775807 -9223372030926249001
  // NONE-NEXT: -9223372036854775807 9223372036854775807
  // NONE-NEXT: 18446744073709551615 0 18446744073709551615 18446744069414584320
  // NONE-NEXT: 9223372036854775807 9223372036854775807 -9223372036854775808 9223372036854775807
  // NONE-NEXT: 9223372036854775804 -9223372036854775806 0 0
  // NONE-NEXT: 18446744073709551615 18446744073709551612
  // NONE-NEXT: 9223372036854775807 -9223372036854775808 18446744073709551615 0
  // NONE-NEXT: 4294967294 -4294967296 4611686018427387904 8589934590
  // NONE-NEXT: 2147483647 -2147483648
  // NONE-NEXT: 1
  // NONE-NEXT: -9223372036854775808 18446744073709551614 -9223372036854775808
  // NONE-NEXT: after
  if n > 0 then writeln('case ', n);
  case n of
    1: r := add_s64(hi, one);
    2: r := add_s64(lo, minus1);
    3: r := sub_s64(lo, one);
    4: r := sub_s64(hi, minus1);
    5: r := mul_s64(hi, two);
    6: r := mul_s64(lo, minus1);
    7: r := neg_s64(lo);
    8: u := mul_u64(uhi, 2);
    9: u := add_u64(uhi, uone);
    10: u := sub_u64(uzero, uone);
    11: u := mul_u64(4294967296, 4294967296);
    12: r := plus5_s64(hi - 4);
    13: r := minus_minus5_s64(hi - 4);
    14: r := plus_minus5_s64(lo + 4);
    15: r := five_minus_s64(lo + 5);
    16: r := times4_s64(hi div 4 + 1);
    17: r := times3_s64(lo div 3 - 1);
    18: u := minus5_u64(4);
    19: begin u := 1; dec_u64(u, 2) end;
    20: u := five_minus_u64(6);
    21: u := plus_max_u64(uone);
    22: u := times4_u64(uhi div 4 + 1);
    23: begin r := hi; inc_s64(r, one) end;
    24: begin r := lo; dec_s64(r, one) end;
    25: begin u := uhi; inc_u64(u, uone) end;
    26: begin r := hi; inc1_s64(r) end;
    27: begin u := uzero; dec1_u64(u) end;
    28: l := add_s32_narrow(lhi, 1);
  end;
  writeln('after')
end.

// REPORT16: {{^}}Runtime error [[N]] at ${{[0-9A-F]{16}$}}
// REPORT8: {{^}}Runtime error [[N]] at ${{[0-9A-F]{8}$}}
