// The code of the short-string character append: one length check, one
// byte store and one length increment in line, without a routine call.
//
// `tcgaddsstringcharoptnode`, installed in the character-append class
// variable by `ncgopt_initialisation` (i386 only, after `n386inl`;
// `ti386addnode`'s first pass makes the node from -O1 for a short string + a
// character): the string copied into a 256-byte temporary unless it is one,
// the length byte compared with 255 only when the bound says it may be full,
// the character (an immediate, or loaded into a byte register from memory)
// stored at length + 1 with the length as base or index (added to the base
// when both are taken), the length byte incremented; no call.
#pragma once

#include "nodes/nopt.h"

namespace qxc {

class tcgaddsstringcharoptnode : public taddsstringcharoptnode {
  QXC_NODE_CLASS(tcgaddsstringcharoptnode, taddsstringcharoptnode)

 public:
  tcgaddsstringcharoptnode(tnode* left, tnode* right) : taddsstringcharoptnode(left, right) {}
  explicit tcgaddsstringcharoptnode(tnode_empty_tag e) : taddsstringcharoptnode(e) {}

  // The string's memory; unlike the generic append no call is made.
  tnode* first_pass() override;
  // The character stays a character.
  tnode* check_types() override;
  // The node's location is the string's memory, a 256-byte temporary unless
  // the string already was one.
  void generate_code() override;
};

// Installs the class in the character-append class variable.
void ncgopt_initialisation();

}  // namespace qxc
