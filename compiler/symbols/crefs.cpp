// Cross-reference items.
#include "symbols/crefs.h"

namespace qxc {

TLinkedListItem* TrefItem::make_copy() const { return create<TrefItem>(ref_pos); }

}  // namespace qxc
