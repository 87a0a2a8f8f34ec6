program generic_pointers;
{$mode objkzr}
type
  generic TNode<T> = record
    v: T;
    next: ^TNode;
  end;
  generic TItem<T> = class
    kind: class of TItem;
    link: ^specialize TNode<T>;
  end;
  TN = specialize TNode<Pointer>;
  PAny = ^TNode;
  PWordNode = ^specialize TNode<Word>;
{$if sizeof(TN) <> 2 * sizeof(Pointer)}{$error TN}{$endif}
var
  n: TN;
  i: specialize TItem<Byte>;
  w: PWordNode;
  p: ^TNode;
  c: class of TItem;
begin
  n.next := @n;
  n.v := n.next^.v;
  i.kind := nil;
  w := i.link;
end.
