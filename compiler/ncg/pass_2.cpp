// The drivers of code generation over the node tree.
#include "ncg/pass_2.h"

#include "codegen/aasmdata.h"
#include "codegen/cgobj.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/node.h"

namespace qxc {

// Runs code generation for single nodes and whole trees and carries failure upwards. Nodes report
// failure through the shared `code_generation_failed`, which `generate_node_code` clears before
// each node and merges afterwards.
bool code_generation_failed = false;
tflowcontrol active_flow_control;

void reset_pass_2_state() {
  code_generation_failed = false;
  active_flow_control = tflowcontrol();
}

void generate_node_code(tnode* node) {
  if (node == nullptr) report_internal_error(200208221);
  if (node->flags.contains(nf_error)) {
    code_generation_failed = true;
    return;
  }
  const bool failed_before = code_generation_failed;
  const tlocalswitches saved_switches = current_settings.local_switches;
  const tfileposinfo saved_position = current_file_position;
  current_file_position = node->pos;
  current_settings.local_switches = node->localswitches;
  code_generation_failed = false;
  if (current_cg != nullptr)
    current_cg->execution_weight = node->execution_weight;
  node->generate_code();
  if (code_generation_failed) node->flags.include(nf_error);
  // The flag was cleared so that only this node's own failure marks it; an earlier one is now
  // added back. If one child fails and the next succeeds, the second stays unmarked, but the
  // parent still sees true.
  code_generation_failed = code_generation_failed || failed_before;
  current_settings.local_switches = saved_switches;
  current_file_position = saved_position;
}

bool generate_tree_code(tnode*& node) {
  if (current_asmdata->current_list->first != nullptr) report_internal_error(200405201);
  code_generation_failed = false;
  if (!node->flags.contains(nf_error)) generate_node_code(node);
  return code_generation_failed;
}

}  // namespace qxc
