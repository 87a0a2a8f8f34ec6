// The code generation of the Objective-C selector and protocol nodes: a
// selector is read from its module-wide selector reference.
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
