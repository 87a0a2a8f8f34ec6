// Objective-C selector and protocol expressions as nodes.
//
// The Objective-C selector and protocol nodes with their class records
// (`tobjcselectornode_class_record`, `tobjcprotocolnode_class_record`); their
// class variables stay nil until code generation installs its classes.
#pragma once

#include "nodes/node.h"

namespace qxc {

// `objcselectorn`, of type `SEL`: `left` is a load of an Objective-C method
// or a string constant holding the selector name.
class tobjcselectornode : public tunarynode {
  QXC_NODE_CLASS(tobjcselectornode, tunarynode)

 public:
  // The virtual constructor `create_selector`.
  explicit tobjcselectornode(tnode* left);
  explicit tobjcselectornode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
};

// `objcprotocoln`: the run-time object of a protocol; `left` is a type node
// naming the protocol.
class tobjcprotocolnode : public tunarynode {
  QXC_NODE_CLASS(tobjcprotocolnode, tunarynode)

 public:
  // The virtual constructor `create_protocol`.
  explicit tobjcprotocolnode(tnode* left);
  explicit tobjcprotocolnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
};

struct tobjcselectornode_class : tnode_class {
  tobjcselectornode* (*create_selector)(tnode* left);
};
struct tobjcprotocolnode_class : tnode_class {
  tobjcprotocolnode* (*create_protocol)(tnode* left);
};

// The records of these classes; code generation (and tests) install them.
extern const tobjcselectornode_class tobjcselectornode_class_record;
extern const tobjcprotocolnode_class tobjcprotocolnode_class_record;

// Nil until code generation installs its subclasses at start-up; these
// kinds have no entry in the table of stored node classes.
extern const tobjcselectornode_class* objcselectornode_class;
extern const tobjcprotocolnode_class* objcprotocolnode_class;

}  // namespace qxc
