// The i386 address-of and index nodes: segment variables are fs-relative,
// and so is an indexed access marked for the memory segment.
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
