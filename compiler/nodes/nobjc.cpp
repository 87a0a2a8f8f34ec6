// Objective-C selector and protocol nodes: their passes and class records;
// the class variables stay nil until code generation installs its classes.
#include "nodes/nobjc.h"

#include <algorithm>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "nodes/ncal.h"
#include "nodes/ncon.h"
#include "nodes/objcnodes.h"
#include "nodes/passdriver.h"
#include "symbols/symdef.h"

namespace qxc {

namespace {

// Both expression forms exist only with the Objective-C mode switch; the
// message is fatal.
void require_objectivec_mode() {
  if (!current_settings.mode_switches.contains(m_objectivec1))
    emit_message(parser_f_construct_requires_modeswitch_objectivec1);
}

// The base types are loaded on the first request, when `objc_sel_type` is still nil; later calls
// return the type already there.
tdef* selector_type() {
  if (objc_sel_type == nullptr) load_objc_base_types();
  return objc_sel_type;
}

// The nil and `procdef` tests must come before the cast, since `routine_options` may only be read
// from a routine definition. A nil type simply gives false.
bool is_objc_method_type(const tdef* def) {
  return def != nullptr && def->def_kind == procdef &&
         static_cast<const tabstractprocdef*>(def)->routine_options.contains(po_objc);
}

// A definition with no external name yields an empty string, so `value()` is reached only when
// there is a name.
shortstring external_name_of(tobjectdef* def) {
  return def->external_name.is_nil() ? shortstring() : def->external_name.value();
}

// A constructor has no address to take, so these plain functions wrap them for the creation slots
// of the class records below.
tobjcselectornode* new_selector(tnode* left) { return new tobjcselectornode(left); }
tobjcprotocolnode* new_protocol(tnode* left) { return new tobjcprotocolnode(left); }

}  // namespace

// ---------------------------------------------------------------------------
// Selectors.

tobjcselectornode::tobjcselectornode(tnode* left) : tunarynode(objcselectorn, left) {}
tobjcselectornode::tobjcselectornode(tnode_empty_tag e) : tunarynode(e) {}

// Accepts two operand forms, told apart only after the operand's own type check: a loaded
// Objective-C method or a string constant spelling the selector. A bad method or any other operand
// is reported and the node still gets the selector type.
tnode* tobjcselectornode::check_types() {
  require_objectivec_mode();
  check_types_in_place(left);
  if (left->nodetype == loadn) {
    if (!is_objc_method_type(left->resultdef)) {
      emit_message1_at_guarded(left->pos, type_e_expected_objective_c_method,
                               left->resultdef->type_name_with_owner().view());
    }
  } else if (left->nodetype == stringconstn) {
    auto* text = static_cast<tstringconstnode*>(left);
    // Only the first 255 characters are checked and quoted in the message: a literal of 300 gives
    // a length of 255, one of 12 stays 12.
    const std::int32_t length = std::min<std::int32_t>(text->len, 255);
    if (!is_valid_objc_selector_name(text->as_text(), length)) {
      emit_message1_at_guarded(left->pos, type_e_invalid_selector_name,
                               std::string_view(text->as_text(), static_cast<std::size_t>(length)));
      // Unlike the other two error branches, this one leaves before `resultdef` is assigned.
      return nullptr;
    }
  } else {
    emit_message_at_guarded(left->pos, type_e_expected_objective_c_method_constant);
  }
  resultdef = selector_type();
  return nullptr;
}

tnode* tobjcselectornode::first_pass() {
  expectloc = LOC_CREFERENCE;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Protocols.

tobjcprotocolnode::tobjcprotocolnode(tnode* left) : tunarynode(objcprotocoln, left) {}
tobjcprotocolnode::tobjcprotocolnode(tnode_empty_tag e) : tunarynode(e) {}

tnode* tobjcprotocolnode::check_types() {
  require_objectivec_mode();
  check_types_in_place(left);
  // Neither message ends the check here; the result type is still assigned below.
  if (left->nodetype != typen) {
    emit_message_at(left->pos, type_e_type_identifier_expected);
  } else if (!is_objc_protocol_type(left->resultdef)) {
    emit_message2_at(left->pos, type_e_incompatible_types_got_expected,
                     left->resultdef->type_name_with_owner().view(), "ObjCProtocol");
  }
  // The protocol class comes from the Objective-C binding units; a program
  // that uses none has no type for the expression.
  if (objc_protocol_class_type == nullptr) emit_message2(cg_f_cannot_find_type_unit, "Protocol", "OBJC");
  resultdef = objc_protocol_class_type;
  return nullptr;
}

// Replaces the node with a run-time helper call taking the protocol's external name as a string
// constant. A protocol with external name `NSCopying` becomes `OBJC_GETPROTOCOL('NSCopying')`,
// typed with the `resultdef` set by the type check, which must therefore have run first.
tnode* tobjcprotocolnode::first_pass() {
  // Only a checked node whose child names a protocol reaches this pass.
  if (left->nodetype != typen || !is_objc_protocol_type(left->resultdef)) report_internal_error(2026122841);
  // The cast relies on the protocol test above.
  const shortstring name = external_name_of(static_cast<tobjectdef*>(left->resultdef));
  tnode* call = callnode_class->create_helper_call_in_unit_with_type(
      "OBJC", "OBJC_GETPROTOCOL", callparanode_class->create_para(stringconstnode_class->create_from_shortstring(name), nullptr),
      resultdef);
  // The call was built just now, so it needs its own type check before it takes this node's place.
  check_types_in_place(call);
  return call;
}

// ---------------------------------------------------------------------------
// Class records.

const tobjcselectornode_class tobjcselectornode_class_record{
    {tobjcselectornode::static_class(), bare_node<tobjcselectornode>, load_node<tobjcselectornode>}, new_selector};
const tobjcprotocolnode_class tobjcprotocolnode_class_record{
    {tobjcprotocolnode::static_class(), bare_node<tobjcprotocolnode>, load_node<tobjcprotocolnode>}, new_protocol};

const tobjcselectornode_class* objcselectornode_class = nullptr;
const tobjcprotocolnode_class* objcprotocolnode_class = nullptr;

}  // namespace qxc
