// A class instance that is no variable is evaluated once into a temp that
// holds the instance itself; its members are read through that temp.
// RUN: rm -rf %t && mkdir -p %t && cd %t && cp %s w.pas
// RUN: %not_without_writer %qxc -Cn -vp w.pas 2>&1 | FileCheck %s --check-prefixes=MSG,MSG-%writer --allow-unused-prefixes --allow-empty --implicit-check-not=Error:
// RUN: %parsed_trees tree.log && grep -oE '^ *\([a-z]+n|symbol = [A-Z0-9]+' tree.log | FileCheck %s --check-prefix=TREE --match-full-lines --strict-whitespace
// MSG-none: Fatal: Selected assembler output not supported
// MSG-gas-NOT: Fatal:
// TREE:(blockn
// TREE-NEXT:   (statementn
// TREE-NEXT:      (blockn
// TREE-NEXT:         (statementn
// TREE-NEXT:            (nothingn
// TREE-NEXT:         (statementn
// TREE-NEXT:            (tempcreaten
// TREE-NEXT:         (statementn
// TREE-NEXT:            (assignn
// TREE-NEXT:               (temprefn
// TREE-NEXT:               (subscriptn
// TREE-NEXT:                  (loadn
// TREE-NEXT:symbol = N
// TREE-NEXT:         (statementn
// TREE-NEXT:            (assignn
// TREE-NEXT:               (subscriptn
// TREE-NEXT:                  (temprefn
// TREE-NEXT:               (ordconstn
// TREE-NEXT:         (statementn
// TREE-NEXT:            (tempdeleten
program with_class;
{$mode objkzr}
type
  TLeaf = class v: LongInt; end;
  TNode = class leaf: TLeaf; end;
var n: TNode;
begin
  with n.leaf do v := 1;
end.
