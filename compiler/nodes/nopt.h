// String-concatenation optimisation: chains of string or dynamic-array
// additions as one helper call, and the short-string append nodes.
//
// The append nodes (`taddoptnode`, `taddsstringoptnode`,
// `taddsstringcharoptnode`, `taddsstringcsstringoptnode`, `tsubnodetype`) and
// the string and dynamic-array concatenation chains.
#pragma once

#include <cstdint>

#include "nodes/nadd.h"

namespace qxc {

enum tsubnodetype : std::uint8_t {
  addsstringcharoptn,     // appends a character to a short string
  addsstringcsstringoptn  // appends a constant string to a short string
};

// An add node (`addn`) of a special kind.
class taddoptnode : public taddnode {
  QXC_NODE_CLASS(taddoptnode, taddnode)

 public:
  // The virtual constructor `create_add_opt`.
  taddoptnode(tsubnodetype subnodetype, tnode* left, tnode* right);
  explicit taddoptnode(tnode_empty_tag e);

  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  tsubnodetype subnodetype = addsstringcharoptn;
};

class taddsstringoptnode : public taddoptnode {
  QXC_NODE_CLASS(taddsstringoptnode, taddoptnode)

 public:
  taddsstringoptnode(tsubnodetype subnodetype, tnode* left, tnode* right);
  explicit taddsstringoptnode(tnode_empty_tag e);

  tnode* first_pass() override;
  tnode* check_types() override;
  bool compare_contents(const tnode* other) const override;
  tnode* copy_node() const override;

  // Sets known_left_length from the (type-checked) left operand.
  void update_max_length_bound();

  // A bound of the left operand's length for the code generators; 255 when
  // none is known.
  std::uint8_t known_left_length = 0;
};

class taddsstringcharoptnode : public taddsstringoptnode {
  QXC_NODE_CLASS(taddsstringcharoptnode, taddsstringoptnode)

 public:
  // The virtual constructor `create_append_char`.
  taddsstringcharoptnode(tnode* left, tnode* right);
  explicit taddsstringcharoptnode(tnode_empty_tag e);
};

class taddsstringcsstringoptnode : public taddsstringoptnode {
  QXC_NODE_CLASS(taddsstringcsstringoptnode, taddsstringoptnode)

 public:
  // The virtual constructor `create_append_const_string`.
  taddsstringcsstringoptnode(tnode* left, tnode* right);
  explicit taddsstringcsstringoptnode(tnode_empty_tag e);

  tnode* first_pass() override;
};

struct taddoptnode_class : taddnode_class {
  taddoptnode* (*create_add_opt)(tsubnodetype subnodetype, tnode* left, tnode* right);
};
struct taddsstringcharoptnode_class : taddoptnode_class {
  taddsstringcharoptnode* (*create_append_char)(tnode* left, tnode* right);
};
struct taddsstringcsstringoptnode_class : taddoptnode_class {
  taddsstringcsstringoptnode* (*create_append_const_string)(tnode* left, tnode* right);
};

// The append-node classes; a code generator may install subclasses.
extern const taddsstringcharoptnode_class* addsstringcharoptnode_class;
extern const taddsstringcsstringoptnode_class* addsstringcsstringoptnode_class;

// The chain tests of the add node's first pass: the node's type is a string
// (a dynamic array) and its left-deep chain holds at least two `addn` nodes.
bool is_string_add_chain(const taddnode* node);
bool is_dynarray_add_chain(const taddnode* node);
// The left side of `current_assignment_node` when `node` is that
// assignment's whole right side, has exactly its type and may be written
// there directly; nil otherwise.
tnode* direct_assignment_target(const tnode* node);
// One multi-concatenation helper call for the whole chain.
tnode* make_string_concat_multi(taddnode* node);
tnode* make_dynarray_concat_multi(taddnode* node);

// For the code generators that implement the append nodes.
bool can_use_append_char(const tnode* node);
tnode* make_append_char_node(const taddnode* node);
bool can_use_append_const_string(const tnode* node);
tnode* make_append_const_string_node(const taddnode* node);

}  // namespace qxc
