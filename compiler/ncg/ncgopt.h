// The code of the short-string character append: one length check, one
// byte store and one length increment in line, without a routine call.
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
