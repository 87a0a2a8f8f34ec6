// Cross references: the list items that record where a symbol is used, kept
// only while cross-reference information is asked for.
//
// The cross-reference items `TrefItem` and their list.
#pragma once

#include "driver/classes/cclasses.h"
#include "driver/finput.h"

namespace qxc {

// One use of a symbol.
class TrefItem : public TLinkedListItem {
  QXC_CLASS(TrefItem, TLinkedListItem)

  explicit TrefItem(const tfileposinfo& pos) : ref_pos(pos) {}

  tfileposinfo ref_pos;

  // A new item with the same position.
  TLinkedListItem* make_copy() const override;
};

// The list of the uses of a symbol.
class TRefLinkedList : public TLinkedList {
  QXC_CLASS(TRefLinkedList, TLinkedList)
};

}  // namespace qxc
