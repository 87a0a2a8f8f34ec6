// The x86 dereference and index nodes: pointers that carry a segment, and
// indexing by the scale factor of an x86 address.
//
// `tx86derefnode` (the segment of the pointer's kind: cs, ds, ss, es, fs, gs;
// far and huge pointers 2013050401/2013050402), `tx86vecnode` (an index by
// the scale factor 1, 2, 4 or 8, other element sizes shifted or multiplied
// into a new register; a reference with base and index folded by `lea` first
// with its segment kept, an index alone made the base, shifted by its scale;
// 2008091401), installed by `nx86mem_initialisation` after `ncgmem`;
// `ti86addrnode` (the address of an absolute variable with a segment is a
// pointer of that segment), `ti386addrnode` (an untyped or, with
// `anf_typedaddr`, typed near-fs pointer) and `ti386vecnode` (fs-relative
// under `nf_memseg`), installed by `n386mem_initialisation` after `nx86mem`.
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
