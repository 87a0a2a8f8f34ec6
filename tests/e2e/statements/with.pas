// A with list opens its tables in order, so a name is found in the last
// one first; a variable is used in place and any other designator through
// one temp that holds its address, evaluated once; an expression that is
// no structure is reported and its statement is still read.
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: not %qxc -vp %s 2>&1 | FileCheck %s --check-prefix=MSG --implicit-check-not=Error:
// RUN: %parsed_trees tree.log && grep -oE '^ *\([a-z]+n|symbol = [A-Z0-9]+' tree.log | FileCheck %s --check-prefix=TREE --match-full-lines --strict-whitespace
// MSG: with.pas(53,10) Error: Expression type must be class or record type, got LongInt
// MSG-NEXT: with.pas(53,13) Error: Identifier not found "x"
// TREE:(blockn
// TREE-NEXT:   (statementn
// TREE-NEXT:      (assignn
// TREE-NEXT:         (subscriptn
// TREE-NEXT:            (loadn
// TREE-NEXT:symbol = R2
// TREE-NEXT:         (ordconstn
// TREE-NEXT:   (statementn
// TREE-NEXT:      (blockn
// TREE-NEXT:         (statementn
// TREE-NEXT:            (nothingn
// TREE-NEXT:         (statementn
// TREE-NEXT:            (tempcreaten
// TREE-NEXT:         (statementn
// TREE-NEXT:            (assignn
// TREE-NEXT:               (temprefn
// TREE-NEXT:               (typeconvn
// TREE-NEXT:                  (addrn
// TREE-NEXT:                     (derefn
// TREE-NEXT:                        (loadn
// TREE-NEXT:symbol = RP
// TREE-NEXT:         (statementn
// TREE-NEXT:            (assignn
// TREE-NEXT:               (subscriptn
// TREE-NEXT:                  (derefn
// TREE-NEXT:                     (temprefn
// TREE-NEXT:               (ordconstn
// TREE-NEXT:         (statementn
// TREE-NEXT:            (tempdeleten
// TREE-NEXT:   (statementn
// TREE-NEXT:      (nothingn
// TREE-NEXT:   (statementn
// TREE-NEXT:      (nothingn
program with_lists;
{$mode objkzr}
type
  TR = record x, y: LongInt; end;
  TS = record x: LongInt; end;
  PR = ^TR;
var r1: TR; r2: TS; rp: PR; n: LongInt;
begin
  with r1, r2 do x := 1;
  with rp^ do y := 2;
  with n do x := 3;
  with r1 do ;
end.
