// The assignment node: conversion of the value to the destination's type,
// the checks of the destination, and the lowering of managed destinations
// to calls of run-time helpers.
#include <vector>

#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "nodes/htypechk.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

bool is_plain_float_kind(tdef* def) {
  if (def == nullptr || def->def_kind != floatdef) return false;
  const tfloattype kind = static_cast<tfloatdef*>(def)->float_kind;
  return kind == s32real || kind == s64real || kind == s80real;
}

bool is_empty_string_constant(const tnode* node) {
  return node != nullptr && node->nodetype == stringconstn && static_cast<const tstringconstnode*>(node)->len == 0;
}

// `[]` with no element type of its own.
bool is_empty_untyped_list(tnode* node) {
  return node->nodetype == arrayconstructorn && is_empty_array_constructor(node) && node->resultdef != nullptr &&
         node->resultdef->def_kind == arraydef && is_void_type(static_cast<tarraydef*>(node->resultdef)->element_def);
}

// The routine a procedure-variable value designates, looking through
// conversions and address-of; nil when the value is not a routine.
tprocdef* assigned_routine(tnode* value) {
  while (value != nullptr && (value->nodetype == typeconvn || value->nodetype == addrn)) {
    tnode* operand = static_cast<tunarynode*>(value)->left;
    if (operand != nullptr && operand->resultdef != nullptr && operand->resultdef->def_kind == procdef)
      return static_cast<tprocdef*>(operand->resultdef);
    value = operand;
  }
  if (value != nullptr && value->nodetype == loadn) return static_cast<tloadnode*>(value)->procdef;
  return nullptr;
}

// The value in the slot as a compiler-made conversion to `Pointer`.
tnode* as_pointer(tnode* value) {
  wrap_in_internal_type_conversion(value, void_pointer_type);
  return value;
}

// Compiler-made addresses: the type information is no variable, and the
// value of a managed copy may be a call result or a constant.
tnode* address_as_pointer(tnode* value) { return as_pointer(addrnode_class->create_internal_address_of(value)); }

tnode* init_rtti_address(tdef* def) {
  return addrnode_class->create_internal_address_of(rttinode_class->create_rtti(def, initrtti, rdt_normal));
}

// An argument chain in call order: the chain's head is the last argument.
tnode* arguments(const std::vector<tnode*>& values) {
  tnode* chain = nullptr;
  for (tnode* value : values) chain = callparanode_class->create_para(value, chain);
  return chain;
}

// The helper call that does the assignment of `value` to `target` of type
// `def`, or an empty name when code generation does the assignment itself.
// `args` receives the arguments in call order.
shortstring helper_for_destination(tdef* def, tnode* target, tnode* value, std::vector<tnode*>& args) {
  if (is_shortstring_type(def)) {
    if (!is_string_type(value->resultdef) || is_empty_string_constant(value)) return {};
    args = {target, value};
    return shortstring("kzr_") + static_cast<tstringdef*>(value->resultdef)->helper_name_part() + "_to_shortstr";
  }
  if (node_is_read_only_value(target)) return {};
  const bool com_interface = is_com_interface_type(def);
  const bool dynamic_array = is_dynamic_array_type(def);
  if ((def->def_kind == arraydef || def->def_kind == recorddef || def->def_kind == objectdef) && !com_interface &&
      !dynamic_array && def->needs_managed_init()) {
    args = {address_as_pointer(value), address_as_pointer(target), init_rtti_address(def)};
    return "kzr_copy_proc";
  }
  if (def->def_kind == variantdef) {
    tdef* vardata = find_system_type_symbol("TVARDATA")->type_def;
    tnode* t = target;
    tnode* v = value;
    wrap_in_internal_type_conversion(t, vardata);
    wrap_in_internal_type_conversion(v, vardata);
    args = {t, v};
    return "kzr_variant_copy";
  }
  const char* name = nullptr;
  if (is_widestring_type(def))
    name = "kzr_widestr_assign";
  else if (is_ansistring_type(def))
    name = "kzr_ansistr_assign";
  else if (is_unicodestring_type(def))
    name = "kzr_unicodestr_assign";
  else if (com_interface)
    name = "kzr_intf_assign";
  else if (dynamic_array)
    name = "kzr_dynarray_assign";
  if (name == nullptr) return {};
  args = {as_pointer(target), as_pointer(value)};
  if (dynamic_array) args.push_back(init_rtti_address(def));
  return name;
}

}  // namespace

// ---------------------------------------------------------------------------
// tassignmentnode

tassignmentnode::tassignmentnode(tnode* left, tnode* right) : tbinarynode(assignn, left, right) {}

tassignmentnode::tassignmentnode(tnode_empty_tag e) : tbinarynode(e) {}

void tassignmentnode::load_from_unit_file(tnodetype nodetype, Tcompilerqxufile& file) {
  tbinarynode::load_from_unit_file(nodetype, file);
  const std::uint8_t kind = file.read_uint8();
  if (kind > at_slash) {
    report_damaged_unit_file();
    return;
  }
  assigntype = static_cast<tassigntype>(kind);
}

void tassignmentnode::write_to_unit_file(Tcompilerqxufile& file) {
  tbinarynode::write_to_unit_file(file);
  file.write_uint8(assigntype);
}

bool tassignmentnode::compare_contents(const tnode* other) const {
  return tbinarynode::compare_contents(other) && assigntype == static_cast<const tassignmentnode*>(other)->assigntype;
}

tnode* tassignmentnode::copy_node() const {
  auto* n = static_cast<tassignmentnode*>(tbinarynode::copy_node());
  n->assigntype = assigntype;
  return n;
}

bool tassignmentnode::right_is_char_or_string() {
  return right != nullptr && (is_char_type(right->resultdef) || is_string_type(right->resultdef));
}

namespace {

// The assignment whose right side is being checked or lowered, restored
// however the work ends: a fatal message that ends the compilation must not
// leave a freed node behind for the next one.
class tcurrentassignment {
 public:
  explicit tcurrentassignment(tassignmentnode* node) : saved_(current_assignment_node) {
    current_assignment_node = node;
  }
  ~tcurrentassignment() { current_assignment_node = saved_; }
  tcurrentassignment(const tcurrentassignment&) = delete;
  tcurrentassignment& operator=(const tcurrentassignment&) = delete;

 private:
  tassignmentnode* saved_;
};

}  // namespace

tnode* tassignmentnode::check_types() {
  resultdef = void_type;
  mark_left_index_unique(left);

  check_types_in_place(left);
  {
    const tcurrentassignment inside(this);
    check_types_in_place(right);
  }

  record_variable_access(right, vs_read, tvarstateflags{vsf_must_be_valid});
  record_variable_access(left, vs_written, tvarstateflags{});

  if (error_already_reported) return nullptr;
  if (flags.contains(nf_assign_done_in_right)) {
    tnode* done = right;
    right = nullptr;
    return done;
  }

  tdef* target = left->resultdef;
  if (target->def_kind != procvardef) convert_procvar_to_call(right, false);

  if (is_open_array_type(target) || target->def_kind == formaldef)
    emit_message_guarded(type_e_assignments_formal_parameters_open);

  if (!flags.contains(nf_internal) && !valid_for_assignment(left, true)) return nullptr;

  if (is_dynamic_array_type(target) && (right->nodetype == niln || is_empty_untyped_list(right))) {
    left->flags.exclude(nf_isproperty);
    tnode* length = create_ordinal_constant_node(constexprint_from_int64(0));
    tnode* call = create_inline_node(in_setlength_x, false, arguments({left, length}));
    left = nullptr;
    return call;
  }

  bool conversion_done = false;
  if (is_shortstring_type(target)) {
    if (!right_is_char_or_string()) wrap_in_type_conversion(right, target);
    if (is_string_type(right->resultdef)) {
      conversion_done = true;
      if (right->nodetype == stringconstn) {
        auto* text = static_cast<tstringconstnode*>(right);
        const asizeint room = static_cast<tstringdef*>(target)->max_length;
        const bool too_long = !is_open_shortstring_type(target) && text->len > room;
        if (too_long) emit_message_guarded(type_w_string_literal_more_characters);
        wrap_in_type_conversion(right, target);
        // A constant that still has the literal's length would be copied
        // past the end of the destination: it keeps what fits.
        if (too_long && right->nodetype == stringconstn) {
          auto* kept = static_cast<tstringconstnode*>(right);
          if (!kept->is_wide() && kept->len > room) {
            kept->len = static_cast<std::int32_t>(room);
            kept->as_text()[room] = '\0';
          }
        }
        if (is_empty_string_constant(right)) conversion_done = false;
      } else if (is_wide_or_unicode_string_type(right->resultdef)) {
        emit_message2_guarded(type_w_implicit_string_type_conversion_potential,
                              right->resultdef->type_name_with_owner().str(), target->type_name_with_owner().str());
      }
      if (conversion_done) return nullptr;
    }
  } else if (is_plain_float_kind(target) && is_plain_float_kind(right->resultdef) && !node_is_real_constant(right)) {
    if (!flags.contains(nf_internal)) check_size_reducing_conversion(pos, right, target);
  } else {
    if (!flags.contains(nf_internal)) check_size_reducing_conversion(pos, right, target);
    if (target->def_kind != procvardef && right->nodetype == calln && is_void_type(right->resultdef))
      emit_message_guarded(type_e_invalid_assignment_procedures_return);
    else if (flags.contains(nf_internal))
      wrap_in_internal_type_conversion(right, target);
    else
      wrap_in_type_conversion(right, target);
  }

  // A conversion that failed leaves nothing to hand to a helper.
  if (error_already_reported) return nullptr;
  if (is_com_interface_type(target) && !type_derives_from(right->resultdef, target)) {
    tguid guid{};
    if (const tguid* own = static_cast<tobjectdef*>(target)->guid) guid = *own;
    left->flags.exclude(nf_isproperty);
    tnode* call = callnode_class->create_helper_call(
        "kzr_intf_assign_by_iid",
        arguments({as_pointer(left), as_pointer(right), guidconstnode_class->create_guid_constant(guid)}));
    left = nullptr;
    right = nullptr;
    return call;
  }
  if (right->resultdef != nullptr && right->resultdef->def_kind == procvardef)
    check_nested_procvar_assignment(assigned_routine(right), target);
  return nullptr;
}

// A real constant is folded to the destination's precision.
tnode* tassignmentnode::try_simplify(bool) {
  if (left != nullptr && right != nullptr && is_plain_float_kind(left->resultdef) &&
      is_plain_float_kind(right->resultdef) && node_is_real_constant(right) &&
      !types_are_equal(left->resultdef, right->resultdef))
    wrap_in_type_conversion(right, left->resultdef);
  return nullptr;
}

tnode* tassignmentnode::first_pass() {
  expectloc = LOC_VOID;
  first_pass_in_place(left);
  {
    const tcurrentassignment inside(this);
    first_pass_in_place(right);
  }

  if (flags.contains(nf_assign_done_in_right)) {
    tnode* done = right;
    right = nullptr;
    return done;
  }
  if (error_already_reported) return nullptr;

  tdef* target = left->resultdef;
  if (target->needs_managed_init() && current_procinfo != nullptr) current_procinfo->flags.include(pi_do_call);

  std::vector<tnode*> args;
  const shortstring name = helper_for_destination(target, left, right, args);
  if (name.empty()) return nullptr;
  left->flags.exclude(nf_isproperty);
  left = nullptr;
  right = nullptr;
  tnode* call = callnode_class->create_helper_call(name, arguments(args));
  first_pass_in_place(call);
  return call;
}

// ---------------------------------------------------------------------------
// Class record and class variable.

namespace {

tassignmentnode* new_assignment(tnode* left, tnode* right) {
  if (left != nullptr) left->flag_as_written();
  // The value is assigned, so converting a pointer to a signed integer
  // here is what the user asked for.
  if (right != nullptr && right->is_a(ttypeconvnode::static_class()))
    static_cast<ttypeconvnode*>(right)->warn_pointer_to_signed = false;
  return new tassignmentnode(left, right);
}

tassignmentnode* new_internal_assignment(tnode* left, tnode* right) {
  tassignmentnode* node = assignmentnode_class->create_assignment(left, right);
  node->flags.include(nf_internal);
  return node;
}

}  // namespace

const tassignmentnode_class tassignmentnode_class_record{
    {tassignmentnode::static_class(), bare_node<tassignmentnode>, load_node<tassignmentnode>}, new_assignment,
    new_internal_assignment};
const tassignmentnode_class* assignmentnode_class = &tassignmentnode_class_record;

}  // namespace qxc
