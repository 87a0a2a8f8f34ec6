// The drivers of code generation over the node tree, and the state the
// code-generating nodes share while a routine's code is generated.
//
// `generate_node_code` (a marked node only counts as failed; each node runs
// under its own position and local switches with a clear failure flag, its
// failure marks it and reaches its parent) and `generate_tree_code` (into the
// empty current list), the shared states `code_generation_failed` and
// `active_flow_control` (`tflowcontrol` over `tenumflowcontrol`),
// `reset_pass_2_state`.
#pragma once

#include <cstdint>

#include "driver/enumset.h"

namespace qxc {

class tnode;

// The kinds of control flow that statements inside a construct use, so that
// the construct can react to them on leaving.
enum tenumflowcontrol : std::uint8_t {
  fc_exit,
  fc_break,
  fc_continue,
  fc_inflowcontrol,
  fc_gotolabel,
  fc_catching_exceptions,
  fc_unwind_exit,
  fc_unwind_loop,
  fc_lefthandled,
  fc_no_direct_exit
};
static_assert(static_cast<int>(fc_no_direct_exit) == 9);
using tflowcontrol = enumset<tenumflowcontrol, 2>;

// Set by any node whose code generation failed; read by the parents that
// stop early.
extern bool code_generation_failed;
extern tflowcontrol active_flow_control;

// Generates the code of one node (never nil) into the current list.
void generate_node_code(tnode* node);
// Generates the code of a routine body into the empty current list;
// returns whether that failed.
bool generate_tree_code(tnode*& node);

void reset_pass_2_state();

}  // namespace qxc
