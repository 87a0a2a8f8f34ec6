// The is and as nodes: membership tests of classes and interfaces and the
// checked casts, lowered to run-time helper calls or, for a sealed class,
// to an inline comparison of method tables.
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

tobjectdef* referenced_class(tdef* classref) {
  return static_cast<tobjectdef*>(static_cast<tclassrefdef*>(classref)->pointed_def);
}

tnode* para(tnode* value, tnode* next) { return callparanode_class->create_para(value, next); }

tnode* take(tnode*& field) {
  tnode* node = field;
  field = nullptr;
  return node;
}

bool is_asis_interface_type(tdef* def) {
  return is_interface_type(def) || is_dispinterface_type(def) || is_java_interface_type(def);
}

bool is_class_and_classref(const tasisnode* node) {
  return is_class_type(node->left->resultdef) && node->right->resultdef->def_kind == classrefdef;
}

// The interface's identifier as the helpers take it: the identifier
// string of a CORBA interface, the GUID of any other.
tnode* interface_identifier(tobjectdef* interface) {
  if (interface->object_kind == odt_interfacecorba) {
    if (interface->guid_text.is_nil()) report_internal_error(201006131);
    tnode* text = stringconstnode_class->create_from_shortstring(interface->guid_text.value());
    wrap_in_type_conversion(text, shortstring_type);
    return text;
  }
  if (interface->guid == nullptr) report_internal_error(201006132);
  if (!interface->object_options.contains(oo_has_valid_guid))
    emit_message1_guarded(type_e_interface_type_no_valid, interface->type_display_name());
  return guidconstnode_class->create_guid_constant(*interface->guid);
}

// The helper that tests or casts an interface: with a class operand
// against an interface, with an interface against a class reference or an
// interface.
const char* interface_helper_name(const tasisnode* node, bool cast) {
  tdef* ld = node->left->resultdef;
  tdef* rd = node->right->resultdef;
  if (is_class_type(ld)) {
    if (is_shortstring_type(rd)) return cast ? "kzr_class_as_corbaintf" : "kzr_class_is_corbaintf";
    return cast ? "kzr_class_as_intf" : "kzr_class_is_intf";
  }
  if (rd->def_kind == classrefdef) return cast ? "kzr_intf_as_class" : "kzr_intf_is_class";
  return cast ? "kzr_intf_as" : "kzr_intf_is";
}

tnode* interface_helper_call(tasisnode* node, bool cast) {
  const char* name = interface_helper_name(node, cast);
  tnode* right = take(node->right);
  tnode* left = take(node->left);
  tnode* call = callnode_class->create_helper_call(name, para(right, para(left, nullptr)));
  wrap_in_internal_type_conversion(call, node->resultdef);
  return call;
}

tnode* class_helper_call(tasisnode* node, const char* name) {
  tnode* left = take(node->left);
  tnode* right = take(node->right);
  return callnode_class->create_helper_call_with_type(name, para(left, para(right, nullptr)), node->resultdef);
}

// (x <> nil) and (vmt(x) = class): the test against a sealed class, whose
// instances all have exactly its method table.
tnode* sealed_class_test(tnode* object, tnode* (*copy_of_object)(tnode*), tnode* vmt) {
  tnode* not_nil = taddnode::create_internal_operator(unequaln, copy_of_object(object), nilnode_class->create_nil());
  tnode* same_vmt = taddnode::create_internal_operator(
      equaln, loadvmtaddrnode_class->create_load_vmt_address(copy_of_object(object)), vmt);
  return taddnode::create_internal_operator(andn, not_nil, same_vmt);
}

tnode* copy_of(tnode* node) { return copy_node_tree(node); }

}  // namespace

// ---------------------------------------------------------------------------
// tasisnode

tasisnode::tasisnode(tnodetype nodetype, tnode* left, tnode* right) : tbinarynode(nodetype, left, right) {}
tasisnode::tasisnode(tnode_empty_tag e) : tbinarynode(e) {}

void tasisnode::flag_as_written() {}

bool tasisnode::optional_rewrite() { return false; }

tnode* tasisnode::check_types() {
  check_types_in_place(right);
  check_types_in_place(left);
  record_variable_access(right, vs_read, tvarstateflags{vsf_must_be_valid});
  record_variable_access(left, vs_read, tvarstateflags{vsf_must_be_valid});
  if (error_already_reported || optional_rewrite()) return nullptr;

  // An interface named as a type reaches here as the VMT load that
  // every class-like type name becomes in an expression; the test is
  // against the interface itself.
  if (right->nodetype == loadvmtaddrn) {
    tnode*& operand = static_cast<tunarynode*>(right)->left;
    if (operand != nullptr && operand->nodetype == typen && is_asis_interface_type(operand->resultdef)) {
      tnode* type = take(operand);
      delete right;
      right = type;
    }
  }
  tdef* ld = left->resultdef;
  tdef* rd = right->resultdef;
  if (rd->def_kind == classrefdef) {
    tobjectdef* target = referenced_class(rd);
    if (!is_interfacecom_type(ld) && !is_java_interface_type(ld)) {
      if (!is_class_type(ld) && !is_java_class_type(ld))
        emit_message1_guarded(type_e_class_com_interface_type, ld->type_display_name());
      else if (!type_derives_from(ld, target) && !type_derives_from(target, ld))
        emit_message2_guarded(type_e_class_object_types_not, type_name_for_message(ld, target),
                              type_name_for_message(target, ld));
    }
    resultdef = nodetype == isn ? static_cast<tdef*>(boolean_type) : static_cast<tdef*>(target);
    return nullptr;
  }

  if (!is_asis_interface_type(rd)) {
    emit_message1_guarded(type_e_class_interface_type_expected, rd->type_display_name());
    return nullptr;
  }
  resultdef = nodetype == isn ? static_cast<tdef*>(boolean_type) : rd;
  if (is_java_interface_type(rd)) {
    if (!is_java_class_or_interface_type(ld))
      emit_message1_guarded(type_e_class_com_interface_type, ld->type_display_name());
    return nullptr;
  }
  if (!is_class_type(ld) && !is_interfacecom_type(ld)) {
    emit_message1_guarded(type_e_class_com_interface_type, ld->type_display_name());
    return nullptr;
  }
  if (right->nodetype == typen) {
    tnode* identifier = interface_identifier(static_cast<tobjectdef*>(rd));
    delete right;
    right = identifier;
    check_types_in_place(right);
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// tisnode

tisnode::tisnode(tnode* left, tnode* right) : tasisnode(isn, left, right) {}
tisnode::tisnode(tnode_empty_tag e) : tasisnode(e) {}

void tisnode::generate_code() {}

tnode* tisnode::first_pass() {
  right->flags.include(nf_ignore_for_wpo);
  if (!is_class_and_classref(this)) return interface_helper_call(this, false);

  tobjectdef* target = referenced_class(right->resultdef);
  const bool sealed_target = right->nodetype == loadvmtaddrn &&
                             static_cast<tunarynode*>(right)->left != nullptr &&
                             static_cast<tunarynode*>(right)->left->nodetype == typen &&
                             target->object_options.contains(oo_is_sealed) &&
                             types_are_equal(left->resultdef, target);
  if (!sealed_target) return class_helper_call(this, "kzr_do_is");

  if (!tree_has_side_effects(left) && estimate_tree_cost(left) < 3) {
    tnode* object = take(left);
    tnode* test = sealed_class_test(object, copy_of, take(right));
    delete object;
    return test;
  }
  // The object is evaluated once, into a temp.  The test goes into a
  // result temp, so that the object's temp can be deleted again: a temp
  // without its deletion would never be released.
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);
  tdef* type = left->resultdef;
  ttempcreatenode* object = tempcreatenode_class->create_temp(type, type->byte_size(), tt_persistent, true);
  chain_statement(cursor, object);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(object),
                                                                           take(left)));
  ttempcreatenode* result = tempcreatenode_class->create_temp(resultdef, resultdef->byte_size(), tt_persistent, true);
  chain_statement(cursor, result);
  tnode* reference = temprefnode_class->create_temp_ref(object);
  chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                              temprefnode_class->create_temp_ref(result),
                              sealed_class_test(reference, copy_of, take(right))));
  delete reference;
  chain_statement(cursor, tempdeletenode_class->create_temp_delete(object));
  chain_statement(cursor, tempdeletenode_class->create_release_to_normal(result));
  chain_statement(cursor, temprefnode_class->create_temp_ref(result));
  return block;
}

// ---------------------------------------------------------------------------
// tasnode

tasnode::tasnode(tnode* left, tnode* right) : tasisnode(asn, left, right) {}
tasnode::tasnode(tnode_empty_tag e) : tasisnode(e) {}

tasnode::~tasnode() { delete helper_call; }

tnode* tasnode::first_pass() {
  if (right != nullptr) right->flags.include(nf_ignore_for_wpo);
  if (helper_call != nullptr) return nullptr;
  if (is_class_and_classref(this))
    helper_call = class_helper_call(this, "kzr_do_as");
  else
    helper_call = interface_helper_call(this, true);
  first_pass_in_place(helper_call);
  if (!error_already_reported) expectloc = helper_call->expectloc;
  return nullptr;
}

bool tasnode::compare_contents(const tnode* other) const {
  return tasisnode::compare_contents(other) &&
         node_trees_equal(helper_call, static_cast<const tasnode*>(other)->helper_call);
}

tnode* tasnode::copy_node() const {
  auto* n = static_cast<tasnode*>(tasisnode::copy_node());
  n->helper_call = helper_call != nullptr ? copy_node_tree(helper_call) : nullptr;
  return n;
}

// ---------------------------------------------------------------------------
// Class records

namespace {

tisnode* new_is(tnode* left, tnode* right) { return new tisnode(left, right); }
tisnode* new_internal_is(tnode* left, tnode* right) {
  tisnode* n = isnode_class->create_is(left, right);
  n->flags.include(nf_internal);
  return n;
}
tasnode* new_as(tnode* left, tnode* right) { return new tasnode(left, right); }
tasnode* new_internal_as(tnode* left, tnode* right) {
  tasnode* n = asnode_class->create_as(left, right);
  n->flags.include(nf_internal);
  return n;
}

}  // namespace

const tisnode_class tisnode_class_record{
    {tisnode::static_class(), bare_node<tisnode>, load_node<tisnode>},
    new_is,
    new_internal_is};

const tasnode_class tasnode_class_record{
    {tasnode::static_class(), bare_node<tasnode>, load_node<tasnode>},
    new_as,
    new_internal_as};

const tisnode_class* isnode_class = &tisnode_class_record;
const tasnode_class* asnode_class = &tasnode_class_record;

}  // namespace qxc
