// Absolute variables lie over a variable, a part of one reached through
// record fields and constant indices, an assembler name or an address; a
// bad target is reported where it stands and the variable stays a plain
// one.  An index outside the array's bounds is a range error under {$R+}
// and a warning otherwise.
// RUN: not %qxc -vw %s 2>&1 | FileCheck %s --implicit-check-not=Error: --implicit-check-not=Warning:
// CHECK: absolute.pas(28,32) Warning: range check error while evaluating constants (9 must be between 1 and 4)
// CHECK: absolute.pas(29,29) Error: Unknown record field identifier "missing"
// CHECK: absolute.pas(30,26) Error: absolute can only be associated with a var or const
// CHECK: absolute.pas(32,32) Error: range check error while evaluating constants (0 must be between 1 and 4)
// CHECK: Fatal: There were 3 errors compiling module, stopping
program absolute_targets;
type
  TR = record
    a, b: LongInt;
    arr: array[1..4] of Word;
  end;
var
  x: TR;
  whole: LongInt absolute x;
  part: Word absolute x.arr[3];
  named: Byte absolute 'marker';
  fixed: LongInt absolute $1000;
const
  k = 2;
var
  byconst: Word absolute x.arr[k];
  outside: Word absolute x.arr[9];
  wrong: LongInt absolute x.missing;
  kind: LongInt absolute TR;
{$R+}
  checked: Word absolute x.arr[0];
begin
end.
