// The x86 address-of node.
#include "cpu/x86/ni86mem.h"

#include "cpu/x86/symi86.h"
#include "nodes/nld.h"

namespace qxc {

// Recognises a load of an absolute variable with a nonzero segment and lets the subclass choose
// the pointer type. Returning true ends the check there; other operands go to the generic check.
bool ti86addrnode::check_types_special_address(tnode* innermost) {
  special_replacement = nullptr;
  if (innermost->nodetype == loadn) {
    tsym* sym = static_cast<tloadnode*>(innermost)->symbol;
    if (sym->sym_kind == absolutevarsym && sym->is_a(ti86absolutevarsym::static_class()) &&
        static_cast<ti86absolutevarsym*>(sym)->segment_flag != 0) {
      set_segment_address_type();
      return true;
    }
  }
  return tcgaddrnode::check_types_special_address(innermost);
}

}  // namespace qxc
