// Operations on node trees that many node classes share: the tree walkers,
// cost estimates, loads of the hidden symbols, procedure-variable calls,
// property access paths and small predicates and rewrites.
//
// The tree walkers (`foreachnoderesult`, `tforeachprocmethod`),
// `side_effect_intrinsics` and `node_counter`, the cost estimates, the
// hidden-symbol loads, the checked method-table load
// (`make_checked_vmt_load`, with the object checks), the procedure-variable,
// property-access (both ways) and static-member rewrites, `current_routine`,
// and small rewrites and predicates.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/constint.h"
#include "driver/enumset.h"
#include "driver/finput.h"
#include "driver/globtype.h"
#include "driver/pasbase.h"
#include "nodes/compinnr.h"
#include "nodes/node.h"

namespace qxc {

class TSymtable;
class tparavarsym;
class tprocdef;
class tpropaccesslist;
class tsym;

// ---------------------------------------------------------------------------
// Tree walkers.

// What a walker callback answers.
enum foreachnoderesult : std::uint8_t {
  fen_false,            // go on, no hit
  fen_norecurse_false,  // do not visit this node's children, no hit
  fen_true,             // go on, note a hit
  fen_norecurse_true    // do not visit the children, note a hit
};

// The visiting order of a walk.
enum tforeachprocmethod : std::uint8_t {
  pm_preprocess,   // children first, then the callback on the node
  pm_postprocess,  // the callback on the node, then its children
  pm_postandagain  // the callback, the children, the callback again
};

// A callback gets the node's slot (so that it may replace the node) and the
// argument given to the walker.
using foreachnodefunction = foreachnoderesult (*)(tnode*& node, void* arg);
using foreachnodemethod = method<foreachnoderesult(tnode*& node, void* arg)>;

// True when any callback noted a hit.
bool walk_node_tree(tforeachprocmethod order, tnode*& tree, foreachnodefunction callback, void* arg);
bool walk_node_tree_preorder(tnode*& tree, foreachnodefunction callback, void* arg);
bool walk_node_tree_method(tforeachprocmethod order, tnode*& tree, foreachnodemethod callback, void* arg);
bool walk_node_tree_method_preorder(tnode*& tree, foreachnodemethod callback, void* arg);

// Internal error 200610141 at the first node whose kind is not allowed.
void check_tree_node_types(tnode* tree, const tnodetypeset& allowed);
void set_tree_position(tnode*& tree, const tfileposinfo& pos);
void exclude_node_flags_in_tree(tnode* tree, const tnodeflags& flags);
void set_local_switch_in_tree(tnode* tree, tlocalswitch local_switch, bool on);

// The counter of the two counting walks.
extern std::int32_t node_counter;
std::int32_t count_nodes(tnode* tree);
// Leaves out call parameters, blocks, statements and nothing nodes.
std::int32_t count_code_nodes(tnode* tree);

// The intrinsics whose call has an effect beyond its value.
extern const tinlinenumberset side_effect_intrinsics;

// An assignment, call, assembler block or side-effect intrinsic in the tree.
bool tree_has_side_effects(tnode* tree);
// Simplifies every node (for inlining) until nothing changes.
void simplify_tree_repeatedly(tnode*& tree);

// ---------------------------------------------------------------------------
// Estimates.

// 0 to 255; 255 means too complex or not rated.
std::uint8_t estimate_tree_cost(tnode* tree);
// The floating-point register-stack places the evaluation needs.
std::int32_t estimate_fpu_register_need(tnode* tree);

// ---------------------------------------------------------------------------
// Loads of the hidden symbols; each gives a type-checked node, or after
// error 03203 an error node (`make_high_load`: nil).

// In the current routine's local and parameter tables, then in the
// enclosing routines'.  `name` is a lookup name, such as "self" for the
// hidden parameter "$self".  Nil without a current routine.
tsym* find_routine_scope_symbol(std::string_view name);
// The routine being compiled; nil outside a routine body.
tprocdef* current_routine();
tnode* make_self_load();
tnode* make_self_pointer_load();
tnode* make_result_load();
tnode* make_vmt_load();
tnode* make_high_load(tparavarsym* open_array_parameter);

// ---------------------------------------------------------------------------
// Rewrites and builders.

// The virtual method table of the class instance or class reference the
// expression yields, with the run-time object checks when they are on.
tnode* make_checked_vmt_load(tnode* expression);
// Turns a procedure-variable expression into its call; false when it is none.
bool convert_procvar_to_call(tnode*& expression, bool only_in_tp_mode);
// Replaces a call by the load of what it calls.
void call_to_routine_load(tnode*& call);
// With `use_type` an ordinal constant of `type`, else of the smallest
// integer type holding the value.  A 64-bit `type` gives the value that
// type's signedness (the operation wrapped); with `keep_qword` a QWord
// result keeps its type, which a narrower constant would not give back in
// further operations (they widen it to a signed type).
tnode* make_ordinal_constant_node(const Tconstexprint& value, tdef* type, bool use_type, bool range_check,
                                  bool keep_qword = false);
// Whether an operand's type is QWord: an operation folded from it keeps
// that type.
bool is_qword_operand(const tnode* operand);
tnode* make_field_access_by_name(tnode* record_expression, std::string_view field_name);
void property_access_list_to_node(tnode*& node, TSymtable* table, tpropaccesslist* list);
tpropaccesslist* node_to_property_access_list(tnode* node);
// False unless the property is static; then `node` becomes its access.
bool handle_static_property_access(tsym* property, tnode*& node);
// Moves `source` into `slot` (source becomes nil) and frees what was there.
void replace_node_by(tnode*& slot, tnode*& source);

// ---------------------------------------------------------------------------
// Predicates and small helpers.

bool is_empty_statement_tree(const tnode* tree);
// The first slot, following `left` of conversions that leave the value
// unchanged, that holds something else.
tnode*& skip_neutral_type_conversions(tnode*& slot);
tnode* skip_deref_address_pairs(tnode* node);
bool node_is_read_only_value(const tnode* node);
bool node_is_self_parameter_load(const tnode* node);
// A bit-packed field or element that needs extracting from its container.
bool needs_bit_extraction(const tnode* node);
bool is_short_circuit_and_or(const tnode* node);

// Puts `node_counter` back to its start-up value.
void reset_nutils_state();

}  // namespace qxc
