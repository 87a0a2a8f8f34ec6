// Try statements: empty protected, handler and finally parts are accepted;
// on clauses chain through their first child, their variable is known only
// in its own handler, and an on naming no type is reported (the handler is
// dropped for an error node); raise without an object is allowed only in an
// except part, and raise with at fills all three operands.
// RUN: rm -rf %t && mkdir -p %t && cd %t
// RUN: not %qxc -vp %s 2>&1 | FileCheck %s --check-prefix=MSG --implicit-check-not=Error:
// RUN: %parsed_trees tree.log && grep -oE '^ *\([a-z]+n|symbol = [A-Z0-9]+|^ *nil' tree.log | FileCheck %s --check-prefix=TREE --match-full-lines --strict-whitespace
// MSG: try.pas(68,8) Error: Type identifier expected
// MSG-NEXT: try.pas(70,3) Error: Identifier not found "ex"
// MSG-NEXT: try.pas(71,8) Error: Re-raise isn't possible there
// TREE:(blockn
// TREE-NEXT:   (statementn
// TREE-NEXT:      (tryexceptn
// TREE-NEXT:         (blockn
// TREE-NEXT:            nil
// TREE-NEXT:         nil
// TREE-NEXT:         (blockn
// TREE-NEXT:            nil
// TREE-NEXT:         nil
// TREE-NEXT:   (statementn
// TREE-NEXT:      (tryfinallyn
// TREE-NEXT:         (blockn
// TREE-NEXT:            nil
// TREE-NEXT:         (blockn
// TREE-NEXT:            nil
// TREE-NEXT:   (statementn
// TREE-NEXT:      (tryexceptn
// TREE-NEXT:         (blockn
// TREE-NEXT:            (statementn
// TREE-NEXT:               (assignn
// TREE-NEXT:                  (loadn
// TREE-NEXT:                     nil
// TREE-NEXT:symbol = N
// TREE-NEXT:                  (ordconstn
// TREE-NEXT:         (onn
// TREE-NEXT:            (onn
// TREE-NEXT:               (errorn
// TREE-NEXT:               (raisen
// TREE-NEXT:                  nil
// TREE-NEXT:                  nil
// TREE-NEXT:                  nil
// TREE-NEXT:            (raisen
// TREE-NEXT:               (loadn
// TREE-NEXT:                  nil
// TREE-NEXT:symbol = EX
// TREE-NEXT:               (loadn
// TREE-NEXT:                  nil
// TREE-NEXT:symbol = A
// TREE-NEXT:               (loadn
// TREE-NEXT:                  nil
// TREE-NEXT:symbol = F
// TREE-NEXT:         nil
// TREE-NEXT:         nil
program try_parts;
{$mode objkzr}
type EBase = class end;
const c = 5;
var a, f: Pointer; n: LongInt; p: EBase;
begin
  try except end;
  try finally end;
  try
    n := 1
  except
    on ex: EBase do raise ex at a, f;
    on EBase do raise;
    on c do ;
  end;
  ex := nil;
  raise;
  raise p
end.
