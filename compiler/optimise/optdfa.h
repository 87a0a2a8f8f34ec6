// Data-flow analysis of a routine's node tree: the life information of its
// variables and the warnings about variables read before they are written.
#pragma once

#include <vector>

#include "driver/classes/cclasses.h"
#include "driver/finput.h"
#include "optimise/optbase.h"

namespace qxc {

class tnode;
class TIndexedNodeSet;

class TDFABuilder : public TObject {
  QXC_CLASS(TDFABuilder, TObject)

  TDFABuilder() = default;
  ~TDFABuilder() override;

  // Builds the successors and the life information of the routine's code.
  void create_dfa_info(tnode* node);
  void create_life_info(tnode* node, TIndexedNodeSet* map);
  // Warns where the variable may be read before it is written on a path
  // from the start node.
  void check_and_warn(tnode* start, tnode* variable);

  // Stands for the routine's result (or self) at the routine's exit; owned.
  tnode* resultnode = nullptr;
  // The routine's variable map; owned.
  TIndexedNodeSet* nodemap = nullptr;

 private:
  void create_info(tnode* n);
  void update_life(tnode* n, const tdfaset& l);
  void calc_life(tnode* n);
  void clear_processing_marks(tnode* node);
  bool changed = false;
  tnode* root = nullptr;  // the routine's code
};

// Whether the analysis can follow control through the tree: not through
// exception handling or assembler blocks.
bool dfa_applies_to(tnode* node);

// Checks every variable live at the start of the user code, as the routine
// driver asks after the analysis.
void check_uninitialised_use(TDFABuilder* builder, tnode* start);

}  // namespace qxc
