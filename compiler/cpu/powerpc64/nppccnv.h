// The PowerPC conversion nodes: integers to Booleans without branches
// (carry arithmetic), and integers to reals through memory and fcfid, an
// unsigned 64-bit value split in halves joined by fmadd.
//
// `tgenppctypeconvnode` (integers to Booleans by `subic`/`subfic` and
// `subfe`, explicit casts reinterpreting memory at the big-endian offset) and
// `tppctypeconvnode` (integers to reals widened to 64 bits first, `fcfid`
// through a temporary, an unsigned 64-bit value as its halves joined by
// `fmadd` with 2^32, `frsp` for singles).
#pragma once

#include "ncg/ncgcnv.h"

namespace qxc::powerpc64 {

class tgenppctypeconvnode : public tcgtypeconvnode {
  QXC_NODE_CLASS(tgenppctypeconvnode, tcgtypeconvnode)

 public:
  tgenppctypeconvnode(tnode* node, tdef* def) : tcgtypeconvnode(node, def) {}
  explicit tgenppctypeconvnode(tnode_empty_tag e) : tcgtypeconvnode(e) {}

  void generate_code_int_2_bool() override;
};

class tppctypeconvnode : public tgenppctypeconvnode {
  QXC_NODE_CLASS(tppctypeconvnode, tgenppctypeconvnode)

 public:
  tppctypeconvnode(tnode* node, tdef* def) : tgenppctypeconvnode(node, def) {}
  explicit tppctypeconvnode(tnode_empty_tag e) : tgenppctypeconvnode(e) {}

  tnode* first_pass_int_2_real() override;
  void generate_code_int_2_real() override;
};

// Installs tppctypeconvnode in the conversion class variable (after ncgcnv's).
void nppccnv_initialisation();

}  // namespace qxc::powerpc64

namespace qxc {
using powerpc64::nppccnv_initialisation;
}  // namespace qxc
