// The AArch64 code generation of enclosing frames and of indexing: the frame
// register in place of the stack pointer, and index registers scaled and
// extended by the addressing mode.
//
// `taarch64loadparentfpnode` and `taarch64vecnode`, installed by
// `ncpumem_initialisation` after `ncpucnv`: the stack pointer as an enclosing
// frame replaced by a copy in a new register (for a load) or by x29 (for a
// parameter); index registers used as they are for elements of 1, 2, 4, 8 and
// 16 bytes, scaled by the addressing mode (`lsl` for a 64-bit index, `sxtw`
// for a signed narrower one, `uxtw` for an unsigned one, or its 64-bit
// register unscaled), the reference's address taken first when it has no base
// or already an index; other element sizes and bit-packed arrays through the
// generic multiplication.
#pragma once

#include "ncg/ncgmem.h"

namespace qxc {

class taarch64loadparentfpnode : public tcgloadparentfpnode {
  QXC_NODE_CLASS(taarch64loadparentfpnode, tcgloadparentfpnode)

 public:
  taarch64loadparentfpnode(tprocdef* parentpd, tloadparentfpkind kind) : tcgloadparentfpnode(parentpd, kind) {}
  explicit taarch64loadparentfpnode(tnode_empty_tag e) : tcgloadparentfpnode(e) {}

  void generate_code() override;
};

class taarch64vecnode : public tcgvecnode {
  QXC_NODE_CLASS(taarch64vecnode, tcgvecnode)

 public:
  taarch64vecnode(tnode* value, tnode* index) : tcgvecnode(value, index) {}
  explicit taarch64vecnode(tnode_empty_tag e) : tcgvecnode(e) {}

  void add_register_index_to_reference(TRegister index, tdef* index_def, aint element_size) override;
  bool index_register_usable(TCgSize size) override;
};

// Installs the classes in the node class variables (after ncgmem's).
void ncpumem_initialisation();

}  // namespace qxc
