// A routine with more live values than registers at -O2, whose loop
// variable is given a value before its loop (a move that coalescing joins):
// the reloads that the spill code adds after that colouring pass must keep
// clear of every live register, whatever number it had before coalescing.
// The reload of the var parameter's address took the register that held the
// shift count.
// REQUIRES: rtl
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: %rtl_qxc -FE%t -FU%t %s
// RUN: %run ./regalloc_spill_coalesced | FileCheck %s
// RUN: %rtl_qxc -O2 -FE%t -FU%t %s
// RUN: %run ./regalloc_spill_coalesced | FileCheck %s
// CHECK: start 57
// CHECK-NEXT: locals 0 -1348858866 127 57 11196518211370129137 0
// CHECK-NEXT: after 10 7 67108864 57 100 0
program regalloc_spill_coalesced;

type
  tpair = record
    wide: qword;
    narrow: word;
    unused: longword;
    small: array[0..1] of longint;
  end;

var
  total: int64;
  seed: qword;
  pair: tpair;
  alias: ^int64;
  words: array[-3..4] of longword;

procedure mix(delta: smallint; var target: int64; var mask: word);
var
  big: longint;
  table: array[-3..0] of qword;
  hundred: qword;
  top: shortint;
  high_half: longword;
  small: byte;
  i: byte;
  zero, none: longint;
begin
  big := -1348858866;
  hundred := 100;
  top := 127;
  high_half := 4294901760;
  small := 57;
  table[-3] := 67108864;
  table[-1] := 10;
  i := 0;
  none := 0;
  zero := 0;
  table[0] := 11196518211370129137;
  table[-2] := 7;
  alias^ := (seed div (-3)) xor (not zero);
  writeln('start ', small);
  for i := 3 to -(-((zero + total) and 7)) do
    pair.narrow := target shl (high_half and 63);
  case (pair.narrow + pair.wide) and 15 of
    10: ;
    13, 0: total := (small mod (smallint(pair.narrow - delta) or 1)) + (((small and 1369977057) and mask) div 65535);
  end;
  writeln('locals ', none, ' ', big, ' ', top, ' ', small, ' ', table[0], ' ', zero);
  writeln('after ', table[-1], ' ', table[-2], ' ', table[-3], ' ', target, ' ', hundred, ' ', delta);
end;

begin
  seed := 3563976621780684954;
  alias := @total;
  mix(words[-1], total, pair.narrow);
end.
