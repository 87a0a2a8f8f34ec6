// The i386 address-of and index nodes: segment variables are fs-relative,
// and so is an indexed access marked for the memory segment.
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

#include "cpu/x86/ni86mem.h"
#include "cpu/x86/nx86mem.h"

namespace qxc {

class ti386addrnode : public ti86addrnode {
  QXC_NODE_CLASS(ti386addrnode, ti86addrnode)

 public:
  using ti86addrnode::ti86addrnode;

  void generate_code() override;
  // An untyped near-fs pointer, or with a typed address one to the
  // operand's type.
  void set_segment_address_type() override;
};

class ti386vecnode : public tx86vecnode {
  QXC_NODE_CLASS(ti386vecnode, tx86vecnode)

 public:
  using tx86vecnode::tx86vecnode;

  // The generic indexing; fs-relative when the node is marked for the
  // memory segment.
  void generate_code() override;
};

// Installs ti386addrnode and ti386vecnode (after nx86mem's).
void n386mem_initialisation();

}  // namespace qxc
