// Data-flow analysis of a routine's node tree: the life information of its
// variables and the warnings about variables read before they are written.
//
// `TDFABuilder` (`create_dfa_info`: the result node, successors and the
// fixed-point life computation; `check_and_warn`: the path search for reads
// before writes, warnings 05036/05037/05089/05090, hints
// 05057/05058/05091/05092 for var arguments, 05059/05093 for a result never
// set), `check_uninitialised_use` and `dfa_applies_to` (not through exception
// handling or assembler), run by the routine-body driver, which writes
// `dump_dfa_info` into "tree.log" under `-vp`.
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
