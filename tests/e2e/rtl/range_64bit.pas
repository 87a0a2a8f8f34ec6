// Range checks ({$R+}) of conversions into and out of 64-bit subranges:
// signed and unsigned subranges wider than 32 bits take Int64, QWord,
// LongInt and LongWord values up to their bounds exactly and end the
// program with run-time error 201 one past them, also where the high
// halves of value and bound are equal and the low halves decide, and where
// the high half alone decides although the low half would not fit; a
// source none of whose values fits fails always.  Inc, Dec, Succ and Pred
// of such subranges are checked the same way, and so are sums and
// differences of them (computed in the whole 64-bit or LongWord type and
// checked where the result is stored).  The case to fail is the
// program's parameter; without one, only the passing cases run.
// REQUIRES: rtl, memory-codegen
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./range_64bit > none.out 2> none.err
// RUN: FileCheck --check-prefix=NONE %s < none.out
// RUN: count 0 < none.err
// RUN: for n in $(seq 1 49); do \
// RUN:   %run ./range_64bit $n > $n.out 2> $n.err; s=$?; \
// RUN:   test $s -eq 201 || { echo "case $n: status $s"; cat $n.out; exit 1; }; \
// RUN:   grep -q "^case $n$" $n.out && ! grep -q after $n.out || { echo "case $n: output"; cat $n.out; exit 1; }; \
// RUN:   FileCheck --check-prefix=REPORT -DN=201 %s < $n.err || exit 1; \
// RUN: done
program range_64bit;

type
  TBig = -5000000000..5000000000;
  // Both bounds have the high half 1, or $FFFFFFFE.
  TNear = $100000010..$190000000;
  TNeg = -6000000000..-5000000000;
  TUBig = 4000000000..10000000000;
  TUHigh = 10000000000000000000..18000000000000000000;
  TSmall = -100..100;
  TUWord = 0..4294967294;

var
  n, code: LongInt;
  big: TBig;
  near: TNear;
  uhigh: TUHigh;

{$R+}
function s64_to_big(x: Int64): TBig; begin s64_to_big := x end;
function u64_to_big(x: QWord): TBig; begin u64_to_big := x end;
function s32_to_big(x: LongInt): TBig; begin s32_to_big := x end;
function u32_to_big(x: LongWord): TBig; begin u32_to_big := x end;
function s64_to_near(x: Int64): TNear; begin s64_to_near := x end;
function big_to_near(x: TBig): TNear; begin big_to_near := x end;
function s64_to_neg(x: Int64): TNeg; begin s64_to_neg := x end;
function s32_to_neg(x: LongInt): TNeg; begin s32_to_neg := x end;
function u64_to_ubig(x: QWord): TUBig; begin u64_to_ubig := x end;
function u32_to_ubig(x: LongWord): TUBig; begin u32_to_ubig := x end;
function s32_to_ubig(x: LongInt): TUBig; begin s32_to_ubig := x end;
function u64_to_uhigh(x: QWord): TUHigh; begin u64_to_uhigh := x end;
function s64_to_uhigh(x: Int64): TUHigh; begin s64_to_uhigh := x end;
function s64_to_qword(x: Int64): QWord; begin s64_to_qword := x end;
function u64_to_int64(x: QWord): Int64; begin u64_to_int64 := x end;
function s32_to_qword(x: LongInt): QWord; begin s32_to_qword := x end;
function big_to_longint(x: TBig): LongInt; begin big_to_longint := x end;
function big_to_longword(x: TBig): LongWord; begin big_to_longword := x end;
function big_to_small(x: TBig): TSmall; begin big_to_small := x end;
function succ_big(x: TBig): TBig; begin succ_big := Succ(x) end;
function pred_big(x: TBig): TBig; begin pred_big := Pred(x) end;
function succ_uhigh(x: TUHigh): TUHigh; begin succ_uhigh := Succ(x) end;
function pred_uhigh(x: TUHigh): TUHigh; begin pred_uhigh := Pred(x) end;
procedure inc_big(var v: TBig; by: Int64); begin Inc(v, by) end;
procedure dec_big(var v: TBig; by: Int64); begin Dec(v, by) end;
procedure inc1_near(var v: TNear); begin Inc(v) end;
procedure dec1_near(var v: TNear); begin Dec(v) end;
procedure inc_uhigh(var v: TUHigh; by: QWord); begin Inc(v, by) end;
procedure dec1_uhigh(var v: TUHigh); begin Dec(v) end;
function add_big(x: TBig; by: Int64): TBig; begin add_big := x + by end;
function sub_bigs(x, y: TBig): TBig; begin sub_bigs := x - y end;
function sub_near(x: TNear; by: Int64): TNear; begin sub_near := x - by end;
function add_uhigh(x: TUHigh; by: QWord): TUHigh; begin add_uhigh := x + by end;
function add_uword(x: TUWord; by: LongWord): TUWord; begin add_uword := x + by end;
{$R-}

begin
  n := 0;
  if ParamCount > 0 then Val(ParamStr(1), n, code);
  if n = 0 then
  begin
    writeln(s64_to_big(-5000000000), ' ', s64_to_big(5000000000), ' ', s64_to_big(0), ' ', s64_to_big(3589934591));
    writeln(u64_to_big(0), ' ', u64_to_big(5000000000), ' ', u64_to_big(4294967295));
    writeln(s32_to_big(Low(LongInt)), ' ', s32_to_big(High(LongInt)), ' ', u32_to_big(High(LongWord)));
    writeln(s64_to_near($100000010), ' ', s64_to_near($190000000), ' ', s64_to_near($17FFFFFFF), ' ', big_to_near($100000010));
    writeln(s64_to_neg(-6000000000), ' ', s64_to_neg(-5000000000), ' ', s64_to_neg(-5500000000));
    writeln(u64_to_ubig(4000000000), ' ', u64_to_ubig(10000000000), ' ', u32_to_ubig(4000000000), ' ', u32_to_ubig(High(LongWord)));
    writeln(u64_to_uhigh(10000000000000000000), ' ', u64_to_uhigh(18000000000000000000));
    writeln(s64_to_qword(0), ' ', s64_to_qword(High(Int64)), ' ', u64_to_int64(High(Int64)), ' ', s32_to_qword(High(LongInt)));
    writeln(big_to_longint(Low(LongInt)), ' ', big_to_longint(High(LongInt)), ' ', big_to_longword(High(LongWord)));
    writeln(big_to_small(-100), ' ', big_to_small(100), ' ', big_to_small(0));
    writeln(succ_big(4999999999), ' ', pred_big(-4999999999), ' ', succ_uhigh(17999999999999999999), ' ', pred_uhigh(10000000000000000001));
    big := 4999999990; inc_big(big, 10); write(big);
    big := -4999999990; dec_big(big, 10); write(' ', big);
    near := $18FFFFFFF; inc1_near(near); write(' ', near);
    near := $100000011; dec1_near(near); write(' ', near);
    uhigh := 17999999999999999990; inc_uhigh(uhigh, 10); write(' ', uhigh);
    uhigh := 10000000000000000001; dec1_uhigh(uhigh); writeln(' ', uhigh);
    writeln(add_big(4999999999, 1), ' ', sub_bigs(5000000000, 1), ' ', sub_near($190000000, $10), ' ',
      add_uhigh(17999999999999999999, 1), ' ', add_uword(4294967293, 1));
  end;
  // NONE:      -5000000000 5000000000 0 3589934591
  // NONE-NEXT: 0 5000000000 4294967295
  // NONE-NEXT: -2147483648 2147483647 4294967295
  // NONE-NEXT: 4294967312 6710886400 6442450943 4294967312
  // NONE-NEXT: -6000000000 -5000000000 -5500000000
  // NONE-NEXT: 4000000000 10000000000 4000000000 4294967295
  // NONE-NEXT: 10000000000000000000 18000000000000000000
  // NONE-NEXT: 0 9223372036854775807 9223372036854775807 2147483647
  // NONE-NEXT: -2147483648 2147483647 4294967295
  // NONE-NEXT: -100 100 0
  // NONE-NEXT: 5000000000 -5000000000 18000000000000000000 10000000000000000000
  // NONE-NEXT: 5000000000 -5000000000 6710886400 4294967312 18000000000000000000 10000000000000000000
  // NONE-NEXT: 5000000000 4999999999 6710886384 18000000000000000000 4294967294
  // NONE-NEXT: after
  if n > 0 then writeln('case ', n);
  case n of
    // One past each bound; the low half of the first alone would fit.
    1: big := s64_to_big(5000000001);
    2: big := s64_to_big(-5000000001);
    3: big := s64_to_big(High(Int64));
    4: big := s64_to_big(Low(Int64));
    5: big := u64_to_big(5000000001);
    6: big := u64_to_big(High(QWord));
    // Equal high halves: the low halves decide.
    7: near := s64_to_near($10000000F);
    8: near := s64_to_near($190000001);
    9: near := s64_to_near($1FFFFFFFF);
    10: near := s64_to_near($200000010);
    11: near := big_to_near(4294967311);
    12: big := s64_to_neg(-6000000001);
    13: big := s64_to_neg(-4999999999);
    14: big := s64_to_neg(0);
    // No LongInt is a TNeg or a TUBig, no Int64 a TUHigh.
    15: big := s32_to_neg(0);
    16: big := s32_to_ubig(High(LongInt));
    17: uhigh := s64_to_uhigh(High(Int64));
    18: big := u64_to_ubig(3999999999);
    19: big := u64_to_ubig(10000000001);
    20: big := u32_to_ubig(3999999999);
    21: uhigh := u64_to_uhigh(9999999999999999999);
    22: uhigh := u64_to_uhigh(18000000000000000001);
    23: uhigh := u64_to_uhigh(0);
    24: uhigh := u64_to_uhigh(High(QWord));
    // A change of signedness fails by the top bit.
    25: big := s64_to_qword(-1);
    26: big := u64_to_int64(QWord(High(Int64)) + 1);
    27: big := s32_to_qword(-1);
    // Into 32-bit types: the high half must be 0 or, for a negative value, -1.
    28: big := big_to_longint(2147483648);
    29: big := big_to_longint(-2147483649);
    30: big := big_to_longword(-1);
    31: big := big_to_longword(4294967296);
    32: big := big_to_small(101);
    33: big := big_to_small(-101);
    34: big := big_to_small(4294967301);
    // Inc, Dec, Succ and Pred one past the bounds.
    35: big := succ_big(5000000000);
    36: big := pred_big(-5000000000);
    37: uhigh := succ_uhigh(18000000000000000000);
    38: begin big := 4999999990; inc_big(big, 11) end;
    39: begin big := -4999999990; dec_big(big, 11) end;
    40: begin near := $190000000; inc1_near(near) end;
    41: begin uhigh := 17999999999999999990; inc_uhigh(uhigh, 11) end;
    42: begin uhigh := 10000000000000000000; dec1_uhigh(uhigh) end;
    43: begin near := $100000010; dec1_near(near) end;
    44: uhigh := pred_uhigh(10000000000000000000);
    // Sums and differences one past the bounds.
    45: big := add_big(5000000000, 1);
    46: big := sub_bigs(-5000000000, 1);
    47: near := sub_near($100000010, 1);
    48: uhigh := add_uhigh(18000000000000000000, 1);
    49: n := add_uword(4294967294, 1);
  end;
  writeln('after')
end.

// REPORT: {{^}}Runtime error [[N]] at ${{[0-9A-F]+$}}
