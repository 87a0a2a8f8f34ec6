// Data-flow analysis of a routine's node tree: the life information of its
// variables and the warnings about variables read before they are written.
#pragma once

#include "driver/classes/cclasses.h"

namespace qxc {

class tnode;

class TDFABuilder : public TObject {
  QXC_CLASS(TDFABuilder, TObject)

  TDFABuilder() = default;

  // Builds the life information of the routine's code.
  void create_dfa_info(tnode* node);
  // Warns when the variable may be read before it is written on a path
  // from the start node.
  void check_and_warn(tnode* start, tnode* variable);
};

// Checks every variable live at the start of the user code.
void check_uninitialised_use(TDFABuilder* builder, tnode* start);

}  // namespace qxc
