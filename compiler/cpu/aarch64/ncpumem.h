// The AArch64 code generation of enclosing frames and of indexing: the frame
// register in place of the stack pointer, and index registers scaled and
// extended by the addressing mode.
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
