// The code generation of the Objective-C selector and protocol nodes: a
// selector is read from its module-wide selector reference.
//
// `tcgobjcselectornode` and `tcgobjcprotocolnode`, installed by
// `ncgobjc_initialisation` (after `ncginl`): a selector (the message name of
// a loaded method, or a string's characters) is a read-only reference to its
// entry of the module's selector-reference pool, made once per name
// (2009051701 for an overloaded routine symbol, 2009051602 for another loaded
// symbol, 2009030701 for another operand); a protocol node never reaches code
// generation (2009072601).
#pragma once

#include "nodes/nobjc.h"

namespace qxc {

class tcgobjcselectornode : public tobjcselectornode {
  QXC_NODE_CLASS(tcgobjcselectornode, tobjcselectornode)

 public:
  explicit tcgobjcselectornode(tnode* left) : tobjcselectornode(left) {}
  explicit tcgobjcselectornode(tnode_empty_tag e) : tobjcselectornode(e) {}

  // A read-only reference to the selector's entry, made once per name.
  void generate_code() override;
};

class tcgobjcprotocolnode : public tobjcprotocolnode {
  QXC_NODE_CLASS(tcgobjcprotocolnode, tobjcprotocolnode)

 public:
  explicit tcgobjcprotocolnode(tnode* left) : tobjcprotocolnode(left) {}
  explicit tcgobjcprotocolnode(tnode_empty_tag e) : tobjcprotocolnode(e) {}

  // The first pass turns the node into a run-time call; reaching code
  // generation is an internal error.
  void generate_code() override;
};

// Installs the classes in the node class variables.
void ncgobjc_initialisation();

}  // namespace qxc
