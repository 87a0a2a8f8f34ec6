// The x86 dereference and index nodes: pointers that carry a segment, and
// indexing by the scale factor of an x86 address.
#pragma once

#include "ncg/ncgmem.h"

namespace qxc {

class tx86derefnode : public tcgderefnode {
  QXC_NODE_CLASS(tx86derefnode, tcgderefnode)

 public:
  using tcgderefnode::tcgderefnode;

  // The generic dereference, its reference in the segment of the pointer's
  // kind (2013050401 far, 2013050402 huge, 2013050403 another kind).
  void generate_code() override;
};

class tx86vecnode : public tcgvecnode {
  QXC_NODE_CLASS(tx86vecnode, tcgvecnode)

 public:
  using tcgvecnode::tcgvecnode;

  // The index goes into the reference's index with a scale factor of 1, 2,
  // 4 or 8, shifted or multiplied into a new register for other element
  // sizes; a reference that has an index already is folded first.
  void add_register_index_to_reference(TRegister index, tdef* index_def, aint element_size) override;
};

// Installs tx86derefnode and tx86vecnode (after ncgmem's).
void nx86mem_initialisation();

}  // namespace qxc
