// Node classes of each structural shape for the tests of the node base's
// services (stored trees, dumps, copies): concrete, with passes that change
// nothing, readable through `shape_record<T>` under any kind.
#pragma once

#include "nodes/node.h"

namespace qxc::testing_nodeshapes {

template <class Base>
class tshapenode : public Base {
 public:
  using Base::Base;
  tnode* first_pass() override { return nullptr; }
  tnode* check_types() override { return nullptr; }
};

class tleafshape : public tshapenode<tnode> {
  QXC_NODE_CLASS(tleafshape, tnode)
  explicit tleafshape(tnodetype t) : tshapenode(t) {}
  explicit tleafshape(tnode_empty_tag e) : tshapenode(e) {}
};

class tunaryshape : public tshapenode<tunarynode> {
  QXC_NODE_CLASS(tunaryshape, tunarynode)
  tunaryshape(tnodetype t, tnode* l) : tshapenode(t, l) {}
  explicit tunaryshape(tnode_empty_tag e) : tshapenode(e) {}
};

class tbinaryshape : public tshapenode<tbinarynode> {
  QXC_NODE_CLASS(tbinaryshape, tbinarynode)
  tbinaryshape(tnodetype t, tnode* l, tnode* r) : tshapenode(t, l, r) {}
  explicit tbinaryshape(tnode_empty_tag e) : tshapenode(e) {}
};

class ttertiaryshape : public tshapenode<ttertiarynode> {
  QXC_NODE_CLASS(ttertiaryshape, ttertiarynode)
  ttertiaryshape(tnodetype t, tnode* l, tnode* r, tnode* x) : tshapenode(t, l, r, x) {}
  explicit ttertiaryshape(tnode_empty_tag e) : tshapenode(e) {}
};

// The class record of a shape, to enter into `node_classes`.
template <class T>
const tnode_class shape_record = {T::static_class(), []() -> tnode* { return new T(tnode_empty); },
                                  [](tnodetype t, Tcompilerqxufile& f) {
                                    return finish_loading_node(new T(tnode_empty), t, f);
                                  }};

}  // namespace qxc::testing_nodeshapes
