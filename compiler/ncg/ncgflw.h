// The code generation of the statements that change the flow of control:
// loops, if, exit, break, continue, goto and labels; the exception nodes.
#pragma once

#include "nodes/nflw.h"

namespace qxc {

class TAsmLabel;
struct tloopregistersets;

class tcgwhilerepeatnode : public twhilerepeatnode {
  QXC_NODE_CLASS(tcgwhilerepeatnode, twhilerepeatnode)
  tcgwhilerepeatnode(tnode* condition, tnode* body, bool test_at_begin, bool negate)
      : twhilerepeatnode(condition, body, test_at_begin, negate) {}
  explicit tcgwhilerepeatnode(tnode_empty_tag e) : twhilerepeatnode(e) {}
  ~tcgwhilerepeatnode() override;
  void generate_code() override;

  // The register variables the loop reads, kept alive across the loop
  // while its code is generated; nil outside.
  tloopregistersets* loop_registers = nullptr;
};

// Keeps the register variables that the loop reads alive over the whole
// loop: on entering collects them and marks each, on leaving marks them
// again and forgets them.  Only with register variables in a routine
// without labels.
void synchronise_loop_register_variables(tcgwhilerepeatnode* loop, bool entering);

class tcgifnode : public tifnode {
  QXC_NODE_CLASS(tcgifnode, tifnode)
  tcgifnode(tnode* condition, tnode* then_statement, tnode* else_statement)
      : tifnode(condition, then_statement, else_statement) {}
  explicit tcgifnode(tnode_empty_tag e) : tifnode(e) {}
  void generate_code() override;
};

// Every counting loop is rewritten by the first pass; reaching one here is
// an internal error.
class tcgfornode : public tfornode {
  QXC_NODE_CLASS(tcgfornode, tfornode)
  tcgfornode(tnode* variable, tnode* start, tnode* end, tnode* body, bool downwards)
      : tfornode(variable, start, end, body, downwards) {}
  explicit tcgfornode(tnode_empty_tag e) : tfornode(e) {}
  void generate_code() override;
};

class tcgexitnode : public texitnode {
  QXC_NODE_CLASS(tcgexitnode, texitnode)
  explicit tcgexitnode(tnode* value) : texitnode(value) {}
  explicit tcgexitnode(tnode_empty_tag e) : texitnode(e) {}
  void generate_code() override;
};

class tcgbreaknode : public tbreaknode {
  QXC_NODE_CLASS(tcgbreaknode, tbreaknode)
  tcgbreaknode() = default;
  explicit tcgbreaknode(tnode_empty_tag e) : tbreaknode(e) {}
  void generate_code() override;
};

class tcgcontinuenode : public tcontinuenode {
  QXC_NODE_CLASS(tcgcontinuenode, tcontinuenode)
  tcgcontinuenode() = default;
  explicit tcgcontinuenode(tnode_empty_tag e) : tcontinuenode(e) {}
  void generate_code() override;
};

class tcggotonode : public tgotonode {
  QXC_NODE_CLASS(tcggotonode, tgotonode)
  explicit tcggotonode(tlabelsym* label) : tgotonode(label) {}
  explicit tcggotonode(tnode_empty_tag e) : tgotonode(e) {}
  void generate_code() override;
};

class tcglabelnode : public tlabelnode {
  QXC_NODE_CLASS(tcglabelnode, tlabelnode)
  tcglabelnode(tnode* statement, tlabelsym* label) : tlabelnode(statement, label) {}
  explicit tcglabelnode(tnode_empty_tag e) : tlabelnode(e) {}
  void generate_code() override;
  // The label the statement stands at, made on first use: with the
  // module's prefix when a nested routine jumps to it.  A copy of the node
  // makes its own.
  virtual TAsmLabel* get_asm_label();

  TAsmLabel* asmlabel = nullptr;  // owned by the assembler data
};

// The exception nodes: their classes are installed, their code generation
// comes with the exception frames.
class tcgraisenode : public traisenode {
  QXC_NODE_CLASS(tcgraisenode, traisenode)
  tcgraisenode(tnode* object, tnode* address, tnode* frame) : traisenode(object, address, frame) {}
  explicit tcgraisenode(tnode_empty_tag e) : traisenode(e) {}
};

class tcgtryexceptnode : public ttryexceptnode {
  QXC_NODE_CLASS(tcgtryexceptnode, ttryexceptnode)
  tcgtryexceptnode(tnode* protected_block, tnode* handlers, tnode* else_block)
      : ttryexceptnode(protected_block, handlers, else_block) {}
  explicit tcgtryexceptnode(tnode_empty_tag e) : ttryexceptnode(e) {}
};

class tcgtryfinallynode : public ttryfinallynode {
  QXC_NODE_CLASS(tcgtryfinallynode, ttryfinallynode)
  tcgtryfinallynode(tnode* protected_block, tnode* finally_block, bool is_implicit)
      : ttryfinallynode(protected_block, finally_block, is_implicit) {}
  explicit tcgtryfinallynode(tnode_empty_tag e) : ttryfinallynode(e) {}
};

class tcgonnode : public tonnode {
  QXC_NODE_CLASS(tcgonnode, tonnode)
  tcgonnode(tnode* next_clause, tnode* handler) : tonnode(next_clause, handler) {}
  explicit tcgonnode(tnode_empty_tag e) : tonnode(e) {}
};

// Installs the classes in the node class variables.
void ncgflw_initialisation();

}  // namespace qxc
