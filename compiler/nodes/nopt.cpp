// String-concatenation optimisation: chains of string or dynamic-array
// additions as one multi-concatenation helper call, and the add nodes that
// append a character or a constant string to a short string.
#include "nodes/nopt.h"

#include <vector>


#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"

namespace qxc {

// ---------------------------------------------------------------------------
// The append nodes

taddoptnode::taddoptnode(tsubnodetype subnodetype, tnode* left, tnode* right)
    : taddnode(addn, left, right), subnodetype(subnodetype) {}
taddoptnode::taddoptnode(tnode_empty_tag e) : taddnode(e) {}

// The cast is reached only when the inherited comparison holds. Nodes with equal operands still
// differ when their subnodetype does.
bool taddoptnode::compare_contents(const tnode* other) const {
  return taddnode::compare_contents(other) && subnodetype == static_cast<const taddoptnode*>(other)->subnodetype;
}

// Each level copies the fields it adds itself: subnodetype here, known_left_length in
// taddsstringoptnode. A new field has to go into both copy_node and compare_contents of its class.
tnode* taddoptnode::copy_node() const {
  auto* n = static_cast<taddoptnode*>(taddnode::copy_node());
  n->subnodetype = subnodetype;
  return n;
}

taddsstringoptnode::taddsstringoptnode(tsubnodetype subnodetype, tnode* left, tnode* right)
    : taddoptnode(subnodetype, left, right) {}
taddsstringoptnode::taddsstringoptnode(tnode_empty_tag e) : taddoptnode(e) {}

bool taddsstringoptnode::compare_contents(const tnode* other) const {
  return taddoptnode::compare_contents(other) &&
         known_left_length == static_cast<const taddsstringoptnode*>(other)->known_left_length;
}

tnode* taddsstringoptnode::copy_node() const {
  auto* n = static_cast<taddsstringoptnode*>(taddoptnode::copy_node());
  n->known_left_length = known_left_length;
  return n;
}

namespace {

// The bound is kept in one byte, so the cap has to come before the cast: 300 gives 255, where a
// bare cast would give 44.
std::uint8_t capped_length(std::int64_t length) { return static_cast<std::uint8_t>(length > 255 ? 255 : length); }

// True for both the character and the constant-string append class, as both derive from
// taddsstringoptnode.
bool is_append_node(const tnode* node) { return node->is_a(taddsstringoptnode::static_class()); }

}  // namespace

// Reads the bound stored in a left append node instead of walking down the chain, so the left
// operand must have been through check_types first.
void taddsstringoptnode::update_max_length_bound() {
  if (is_append_node(left)) {
    const std::uint8_t inner = static_cast<taddsstringoptnode*>(left)->known_left_length;
    // 255 is the longest a short string can be, so a bound that has reached it stays there. This
    // also leaves inner at 254 or less for the addition of one below, which therefore cannot wrap
    // to 0.
    if (inner == 255) {
      known_left_length = 255;
    } else if (subnodetype == addsstringcharoptn) {
      known_left_length = static_cast<std::uint8_t>(inner + 1);
    } else if (subnodetype == addsstringcsstringoptn) {
      // The sum is formed in a wider type and capped afterwards: 250 and a constant of 10
      // characters make 260, stored as 255. The cast needs right to be still the bare constant
      // node, not a conversion around it.
      known_left_length = capped_length(inner + static_cast<const tstringconstnode*>(right)->len);
    } else {
      report_internal_error(291220001);
    }
  } else if (left->nodetype == stringconstn) {
    known_left_length = capped_length(static_cast<const tstringconstnode*>(left)->len);
  } else if (is_char_type(left->resultdef) ||
             (left->nodetype == typeconvn && static_cast<ttypeconvnode*>(left)->convtype == tc_char_2_string)) {
    known_left_length = 1;
  } else {
    // Nothing is known about the length of any other operand, so the largest possible one is
    // assumed.
    known_left_length = 255;
  }
}

tnode* taddsstringoptnode::check_types() {
  check_types_in_place(left);
  check_types_in_place(right);
  // Has to run before the conversions below. Once wrapped, a constant operand could sit behind a
  // typeconvn node, and its length would no longer be found.
  update_max_length_bound();
  if (!is_shortstring_type(left->resultdef)) wrap_in_type_conversion(left, shortstring_type);
  if (!is_shortstring_type(right->resultdef)) wrap_in_type_conversion(right, shortstring_type);
  // Taken after the wrapping, so it is a short string type in either case: the left operand's own
  // if it had one, else shortstring_type.
  resultdef = left->resultdef;
  return nullptr;
}

tnode* taddsstringoptnode::first_pass() {
  expectloc = LOC_REFERENCE;
  // The append counts as a call, which the procedure being compiled has to know about; there may
  // be no such procedure, hence the test.
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);
  return nullptr;
}

taddsstringcharoptnode::taddsstringcharoptnode(tnode* left, tnode* right)
    : taddsstringoptnode(addsstringcharoptn, left, right) {}
taddsstringcharoptnode::taddsstringcharoptnode(tnode_empty_tag e) : taddsstringoptnode(e) {}

taddsstringcsstringoptnode::taddsstringcsstringoptnode(tnode* left, tnode* right)
    : taddsstringoptnode(addsstringcsstringoptn, left, right) {}
taddsstringcsstringoptnode::taddsstringcsstringoptnode(tnode_empty_tag e) : taddsstringoptnode(e) {}

tnode* taddsstringcsstringoptnode::first_pass() {
  // The operands move into the helper call. They are detached from this node first, as otherwise
  // two trees would hold the same children.
  tnode* r = right;
  tnode* l = left;
  right = nullptr;
  left = nullptr;
  // Parameter lists are chained last argument first, so r becomes the helper's first argument and
  // l its second.
  return callnode_class->create_helper_call("kzr_shortstr_append_shortstr",
                                            callparanode_class->create_para(l, callparanode_class->create_para(r, nullptr)));
}

// ---------------------------------------------------------------------------
// Chains of additions

namespace {

// Follows left links only: a + b + c, parsed as (a + b) + c, counts 2, while a + (b + c) counts 1
// because the inner addition is on the right.
std::int32_t addn_chain_length(const taddnode* node) {
  std::int32_t count = 0;
  for (const tnode* n = node; n != nullptr && n->nodetype == addn; n = static_cast<const tbinarynode*>(n)->left) ++count;
  return count;
}

// The array constructor of the chain's operands, first operand first;
// `prepare` converts each copied operand as the helper takes it.
tnode* operand_array(const taddnode* chain, tnode* (*prepare)(tnode* operand, tdef* type, bool first), tdef* type) {
  // The walk starts at the outermost addition, whose right side is the last operand, and puts each
  // one in front of the list. For a + b + c the list grows as c, then b c, then a b c.
  tnode* list = nullptr;
  const tnode* n = chain;
  while (n->nodetype == addn) {
    const auto* add = static_cast<const tbinarynode*>(n);
    // Operands are copied because the chain itself stays with the caller.
    list = arrayconstructornode_class->create_array_constructor(prepare(copy_node_tree(add->right), type, false), list);
    n = add->left;
  }
  list = arrayconstructornode_class->create_array_constructor(prepare(copy_node_tree(n), type, true), list);
  static_cast<tarrayconstructornode*>(list)->allow_array_constructor = true;
  return list;
}

tnode* string_operand(tnode* operand, tdef* type, bool first) {
  wrap_in_type_conversion(operand, type);
  // Short strings are handed over by address, other string kinds as converted values. The address
  // of each operand but the first is marked as typed.
  if (!is_shortstring_type(type)) return operand;
  tnode* address = addrnode_class->create_address_of(operand);
  address->flags.include(nf_internal);
  if (!first) static_cast<taddrnode*>(address)->addrnodeflags.include(anf_typedaddr);
  return address;
}

tnode* dynarray_operand(tnode* operand, tdef*, bool) {
  return typeconvnode_class->create_internal_conversion(operand, void_pointer_type);
}

tnode* para(tnode* value, tnode* next) { return callparanode_class->create_para(value, next); }

// The helper call with the destination first and `rest` (last argument
// first) after it: into the assignment's target when allowed, else into a
// temp inside a block whose value the temp is.
tnode* concat_multi_call(const taddnode* chain, const shortstring& name,
                         tnode* (*arguments)(tnode* destination, const taddnode* chain)) {
  // The target still belongs to the assignment, so the call gets a copy. The flag set on the
  // assignment records that the call has already stored the result.
  if (tnode* target = direct_assignment_target(chain)) {
    tnode* call = callnode_class->create_helper_call(name, arguments(copy_node_tree(target), chain));
    current_assignment_node->flags.include(nf_assign_done_in_right);
    return call;
  }
  tdef* type = chain->resultdef;
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  ttempcreatenode* temp = tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, true);
  chain_statement(cursor, temp);
  const tsystem target = target_system.system;
  // On the JVM targets a managed temp is set to length 0 before the helper receives it as its
  // destination.
  if ((target == system_jvm_java32 || target == system_jvm_android32) && type->needs_managed_init())
    chain_statement(cursor, inlinenode_class->create_internal_intrinsic(
                                in_setlength_x, false,
                                para(ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0),
                                                                                 native_sint_type, false),
                                     para(temprefnode_class->create_temp_ref(temp), nullptr))));
  chain_statement(cursor, callnode_class->create_helper_call(
                              name, arguments(temprefnode_class->create_temp_ref(temp), chain)));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
  // The last statement gives the block its value, so this reference must come after the call has
  // filled the temp.
  chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
  return block;
}

tnode* string_arguments(tnode* destination, const taddnode* chain) {
  auto* type = static_cast<tstringdef*>(chain->resultdef);
  tnode* arguments = para(operand_array(chain, string_operand, type), para(destination, nullptr));
  // The code page goes in front of the list, which makes it the last argument: destination,
  // operand array, code page.
  if (type->string_kind == st_ansistring)
    arguments = para(ordconstnode_class->create_ordinal_constant(constexprint_from_int64(type->code_page), word_type, false),
                     arguments);
  return arguments;
}

tnode* dynarray_arguments(tnode* destination, const taddnode* chain) {
  tnode* type_info =
      addrnode_class->create_internal_address_of(rttinode_class->create_rtti(chain->resultdef, initrtti, rdt_normal));
  // Read from the inside out, the helper's arguments are destination, type information, operand
  // array.
  return para(operand_array(chain, dynarray_operand, chain->resultdef),
              para(type_info, para(typeconvnode_class->create_internal_conversion(destination, void_pointer_type), nullptr)));
}

}  // namespace

tnode* direct_assignment_target(const tnode* node) {
  tassignmentnode* a = current_assignment_node;
  // The chain must be the whole right side of the assignment and have the very same type object as
  // the target. In x := f(a + b + c) the right side is the call, so the result is null and a temp
  // is used.
  if (a == nullptr || a->right != node || a->left == nullptr || a->left->resultdef != node->resultdef) return nullptr;
  return is_valid_assignment_target(a->left, false) ? a->left : nullptr;
}

bool is_string_add_chain(const taddnode* node) {
  // Two additions mean at least three operands; a plain a + b is left to the ordinary add node.
  return node->resultdef != nullptr && node->resultdef->def_kind == stringdef && addn_chain_length(node) >= 2;
}

bool is_dynarray_add_chain(const taddnode* node) {
  return is_dynamic_array_type(node->resultdef) && addn_chain_length(node) >= 2;
}

tnode* make_string_concat_multi(taddnode* node) {
  // The cast below relies on a string result type, which is_string_add_chain establishes.
  shortstring name = "kzr_";
  name += static_cast<tstringdef*>(node->resultdef)->helper_name_part();
  name += "_concat_multi";
  return concat_multi_call(node, name, string_arguments);
}

tnode* make_dynarray_concat_multi(taddnode* node) {
  // The helper takes the operands as plain pointers, which hold no
  // reference: an operand computed into a temp (an array constructor, a
  // call) is kept in a temp of its own until the helper has run, else the
  // next operand's temp may take its place and free it first.
  tstatementnode* cursor = nullptr;
  // Created by the first operand that has to be held. If the operands are all plain loads it stays
  // null, and the bare call is returned.
  tblocknode* block = nullptr;
  std::vector<ttempcreatenode*> held;
  auto hold = [&](tnode*& operand) {
    // A plain load names storage that keeps its own reference, so it needs no temp.
    if (operand->nodetype == loadn) return;
    if (block == nullptr) block = create_internal_block(cursor);
    tdef* type = operand->resultdef;
    ttempcreatenode* temp = tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, true);
    chain_statement(cursor, temp);
    chain_statement(cursor, assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(temp),
                                                                             operand));
    // operand refers to the link inside the chain, so the chain now holds a temp reference while
    // the original expression belongs to the assignment. The call must therefore be built after
    // this loop, when copying the chain copies the references.
    operand = temprefnode_class->create_temp_ref(temp);
    held.push_back(temp);
  };
  tnode* n = node;
  while (n->nodetype == addn) {
    auto* add = static_cast<tbinarynode*>(n);
    hold(add->right);
    // Only the innermost addition has an operand on its left. For a + b + c the loop holds c, then
    // b and a.
    if (add->left->nodetype != addn) hold(add->left);
    n = add->left;
  }
  tnode* call = concat_multi_call(node, "kzr_dynarray_concat_multi", dynarray_arguments);
  if (block == nullptr) return call;
  tdef* type = node->resultdef;
  ttempcreatenode* value = nullptr;
  // A block means that concat_multi_call went through a temp and yields a value; a bare call has
  // already written to the assignment's target.
  if (call->nodetype == blockn) {
    // The value outlives the held operands.
    value = tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, true);
    chain_statement(cursor, value);
    chain_statement(cursor,
                    assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(value), call));
  } else {
    chain_statement(cursor, call);
  }
  // Placed after the helper call in the statement list, since until then the held temps keep the
  // operands alive.
  for (ttempcreatenode* temp : held) chain_statement(cursor, tempdeletenode_class->create_temp_delete(temp));
  if (value != nullptr) {
    chain_statement(cursor, tempdeletenode_class->create_release_to_normal(value));
    chain_statement(cursor, temprefnode_class->create_temp_ref(value));
  }
  return block;
}

// ---------------------------------------------------------------------------
// For the code generators that implement the append nodes

bool can_use_append_char(const tnode* node) {
  // Looks only at the right operand and the optimisation level; the result type of the addition is
  // not tested here.
  return current_settings.optimizer_switches.contains(cs_opt_level1) && node->nodetype == addn &&
         is_char_type(static_cast<const tbinarynode*>(node)->right->resultdef);
}

tnode* make_append_char_node(const taddnode* node) {
  tnode* n = addsstringcharoptnode_class->create_append_char(copy_node_tree(node->left), copy_node_tree(node->right));
  // Replaces the new node's flags as a whole, so it carries on with exactly the state of the
  // addition it stands for.
  n->flags = node->flags;
  return n;
}

bool can_use_append_const_string(const tnode* node) {
  // Tests the kind of node, not its type: a string variable on the right does not qualify.
  return current_settings.optimizer_switches.contains(cs_opt_level1) && node->nodetype == addn &&
         static_cast<const tbinarynode*>(node)->right->nodetype == stringconstn;
}

tnode* make_append_const_string_node(const taddnode* node) {
  // The node is made through the class variable, so the class installed there decides what is
  // built. Both operands are copies, which leaves the original addition intact.
  tnode* n = addsstringcsstringoptnode_class->create_append_const_string(copy_node_tree(node->left),
                                                                        copy_node_tree(node->right));
  n->flags = node->flags;
  return n;
}

// ---------------------------------------------------------------------------
// Class records

namespace {

template <class T>
tbinopnode* as_operator(tnodetype, tnode* left, tnode* right) {
  // The requested kind is ignored, because the append constructors pass addn to their base
  // themselves.
  return new T(left, right);
}

template <class T>
taddoptnode* as_add_opt(tsubnodetype kind, tnode* left, tnode* right) {
  T* n = new T(left, right);
  // Overrides the kind that the constructor of T has just set.
  n->subnodetype = kind;
  return n;
}

}  // namespace

// The initialiser is positional, with the base records in the inner braces: class, bare node and
// loader come first, then the operator and append factories. A member added to one of these
// records shifts what follows.
const taddsstringcharoptnode_class taddsstringcharoptnode_class_record{
    {{{{taddsstringcharoptnode::static_class(), bare_node<taddsstringcharoptnode>, load_node<taddsstringcharoptnode>},
       as_operator<taddsstringcharoptnode>}},
     as_add_opt<taddsstringcharoptnode>},
    [](tnode* left, tnode* right) { return new taddsstringcharoptnode(left, right); }};

const taddsstringcsstringoptnode_class taddsstringcsstringoptnode_class_record{
    {{{{taddsstringcsstringoptnode::static_class(), bare_node<taddsstringcsstringoptnode>,
        load_node<taddsstringcsstringoptnode>},
       as_operator<taddsstringcsstringoptnode>}},
     as_add_opt<taddsstringcsstringoptnode>},
    [](tnode* left, tnode* right) { return new taddsstringcsstringoptnode(left, right); }};

// The record is constant but the pointer is not, so it can be set to another record;
// make_append_char_node reads it on each call.
const taddsstringcharoptnode_class* addsstringcharoptnode_class = &taddsstringcharoptnode_class_record;
const taddsstringcsstringoptnode_class* addsstringcsstringoptnode_class = &taddsstringcsstringoptnode_class_record;

}  // namespace qxc
