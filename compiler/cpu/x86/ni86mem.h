// The address-of node of the x86 memory models with segments: the address
// of an absolute variable declared with a segment is a pointer of that
// segment.
#pragma once

#include "ncg/ncgmem.h"

namespace qxc {

class ti86addrnode : public tcgaddrnode {
  QXC_CLASS(ti86addrnode, tcgaddrnode)

 public:
  using tcgaddrnode::tcgaddrnode;

  bool check_types_special_address(tnode* innermost) override;
  // The result type of the address of a segment variable.
  virtual void set_segment_address_type() = 0;
};

}  // namespace qxc
