// The address-of node of the x86 memory models with segments: the address
// of an absolute variable declared with a segment is a pointer of that
// segment.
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

class ti86addrnode : public tcgaddrnode {
  QXC_CLASS(ti86addrnode, tcgaddrnode)

 public:
  using tcgaddrnode::tcgaddrnode;

  bool check_types_special_address(tnode* innermost) override;
  // The result type of the address of a segment variable.
  virtual void set_segment_address_type() = 0;
};

}  // namespace qxc
