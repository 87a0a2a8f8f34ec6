// The code generation of the basic nodes: the empty statement, statement
// lists, blocks, inline assembler blocks and the compiler's temporaries.
//
// The code-generating classes of the basic nodes, installed by
// `ncgbas_initialisation` into the class variables: nothing, statement lists,
// blocks (a block with its own exit label swaps the routine's exit label and
// turns an exit inside into `fc_gotolabel`), inline assembler blocks (between
// two `asd_cpu` directives, volatile registers claimed unless the block lists
// its registers; an inline routine's block copied with fresh labels per
// expansion; local operands resolved by the variable's location,
// `tcgasmnode.resolve_asm_operand`), position markers, and the temporaries
// (create: a float of the i386 x87 stack always in memory; reference: a temp
// in a plain register once only; delete); `relabel_for_inline_copy`,
// `move_temp_to_reference`.
#pragma once

#include "codegen/cgbase.h"
#include "nodes/nbas.h"

namespace qxc {

class TAsmSymbol;
struct toper;
struct tfileposinfo;

class tcgnothingnode : public tnothingnode {
  QXC_NODE_CLASS(tcgnothingnode, tnothingnode)
  tcgnothingnode() = default;
  explicit tcgnothingnode(tnode_empty_tag e) : tnothingnode(e) {}
  void generate_code() override;
};

class tcgstatementnode : public tstatementnode {
  QXC_NODE_CLASS(tcgstatementnode, tstatementnode)
  tcgstatementnode(tnode* statement, tnode* next) : tstatementnode(statement, next) {}
  explicit tcgstatementnode(tnode_empty_tag e) : tstatementnode(e) {}
  void generate_code() override;
};

class tcgblocknode : public tblocknode {
  QXC_NODE_CLASS(tcgblocknode, tblocknode)
  explicit tcgblocknode(tnode* first) : tblocknode(first) {}
  explicit tcgblocknode(tnode_empty_tag e) : tblocknode(e) {}
  void generate_code() override;
};

class tcgasmnode : public tasmnode {
  QXC_NODE_CLASS(tcgasmnode, tasmnode)
  explicit tcgasmnode(TAsmList* list) : tasmnode(list) {}
  explicit tcgasmnode(tnode_empty_tag e) : tasmnode(e) {}
  void generate_code() override;
  // Turns an operand naming a local variable or parameter into a register,
  // memory or constant operand by the variable's current location.
  virtual void resolve_asm_operand(const tfileposinfo& position, toper& operand);
};

class tcgtempcreatenode : public ttempcreatenode {
  QXC_NODE_CLASS(tcgtempcreatenode, ttempcreatenode)
  tcgtempcreatenode(tdef* type, std::int64_t size, ttemptype temptype, bool may_be_in_register)
      : ttempcreatenode(type, size, temptype, may_be_in_register) {}
  explicit tcgtempcreatenode(tnode_empty_tag e) : ttempcreatenode(e) {}
  void generate_code() override;
};

class tcgtemprefnode : public ttemprefnode {
  QXC_NODE_CLASS(tcgtemprefnode, ttemprefnode)
  explicit tcgtemprefnode(const ttempcreatenode* creation) : ttemprefnode(creation) {}
  explicit tcgtemprefnode(tnode_empty_tag e) : ttemprefnode(e) {}
  void generate_code() override;
};

class tcgtempdeletenode : public ttempdeletenode {
  QXC_NODE_CLASS(tcgtempdeletenode, ttempdeletenode)
  explicit tcgtempdeletenode(const ttempcreatenode* creation) : ttempdeletenode(creation) {}
  explicit tcgtempdeletenode(tnode_empty_tag e) : ttempdeletenode(e) {}
  void generate_code() override;
};

// Replaces a label by its alternative label, for a copy of inline assembler.
void relabel_for_inline_copy(TAsmSymbol*& symbol);
// Makes a temp that lives in memory use `new_reference` instead.
void move_temp_to_reference(ttempbasenode* temp, const treference& new_reference);

// Installs the code-generating classes into the node-class variables.
void ncgbas_initialisation();

}  // namespace qxc
