// The bit, pointer, frame, type-query and remaining intrinsics: their type
// checks and first passes (Assigned, Assert, Default, Seg, PopCnt, Sar, the
// in-place operators and the rest).
#include <string>

#include "codegen/cgbase.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/nobjc.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/objcdef.h"
#include "symbols/symdef.h"
#include "symbols/symmodule.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// A lowering needs a node class that is not built yet.
constexpr std::int32_t ie_lowering_class_missing = 2026122774;
// An argument the parser always gives is missing.
constexpr std::int32_t ie_bad_argument_chain = 2026122775;

bool is_chain(const tnode* node) { return node != nullptr && node->nodetype == callparan; }

tnode* para(tnode* value, tnode* next) { return callparanode_class->create_para(value, next); }

// Detaches the child and hands it over.
tnode* take(tnode*& field) {
  // The field is emptied so that the child has a single owner once it hangs in the replacement
  // tree.
  tnode* node = field;
  field = nullptr;
  return node;
}

// The slot of the value of the n-th chain element (0 is the head), or of the
// single argument; nil when there is no such element.
tnode** argument_slot(tnode*& left, int n) {
  if (left == nullptr) return nullptr;
  // A lone argument outside a chain counts as element 0. Null for a later element is an absent
  // optional argument to some callers and an internal error to others.
  if (!is_chain(left)) return n == 0 ? &left : nullptr;
  tnode* element = left;
  for (int i = 0; i < n && element != nullptr; ++i) element = as_para(element)->right;
  return element != nullptr ? &as_para(element)->left : nullptr;
}

// Counts both shapes of `left`: null is 0, a lone argument 1, and a chain its number of elements.
int chain_length(const tnode* left) {
  if (left == nullptr) return 0;
  if (!is_chain(left)) return 1;
  int count = 0;
  for (const tnode* e = left; e != nullptr; e = static_cast<const tcallparanode*>(e)->right) ++count;
  return count;
}

void record_read(tnode* node) {
  if (node != nullptr) record_variable_access(node, vs_read, tvarstateflags{vsf_must_be_valid});
}

bool is_undefined_or_constraint(tdef* def) { return def != nullptr && is_generic_parameter_type(def); }

void report_at(const tnode* node, tmsgnumber number) { emit_message_at_guarded(node->pos, number); }

void report_type_at(const tnode* node, tmsgnumber number) {
  emit_message1_at_guarded(node->pos, number, std::string_view(type_name_for_message(node->resultdef, nullptr)));
}

// ---------------------------------------------------------------------------
// Default

// The hidden zero-filled variable of the type in the current routine, made
// on first use; nil outside a routine.
tstaticvarsym* zero_variable_for(tdef* type) {
  // The variable belongs to the routine's local table, and the Default calls of one type in that
  // routine load the same one. Its contents must therefore stay zero.
  tprocdef* routine = current_procinfo != nullptr ? current_procinfo->procdef : nullptr;
  if (routine == nullptr || routine->local_table == nullptr) return nullptr;
  // These are the kinds whose default is a block of zeros in memory. The types whose default is
  // nil are answered by nil_of and must not arrive here.
  switch (type->def_kind) {
    case arraydef:
    case recorddef:
    case variantdef:
    case procvardef:
      break;
    case objectdef:
      if (is_old_object_type(type)) break;
      [[fallthrough]];
    default:
      report_internal_error(201202101);
  }
  const shortstring type_name =
      type->type_sym != nullptr ? type->type_sym->name_text() : type->parameter_mangling_name();
  shortstring name = shortstring("$_") + compose_assembler_name("zero", type->owner, type_name);
  // The cut has to come before the search, whose text is derived from the shortened name.
  // Positions count from 1, so that text is the name without its leading '$'.
  if (name.length() > 127) name = name.substr(1, 127);
  // Looked up by the name that a source identifier cannot spell.
  const shortstring lookup = name.substr(2, name.length() - 1);
  if (TSymEntry* found = routine->local_table->find_plain(lookup))
    if (static_cast<tsym*>(found)->sym_kind == staticvarsym) return static_cast<tstaticvarsym*>(found);
  tvaroptions options;
  options.include(vo_is_typed_const);
  options.include(vo_is_default_var);
  tstaticvarsym* variable = tstaticvarsymclass->construct(name, vs_value, type, options);
  // No statement assigns the variable, so it is marked as initialised from the start; vr_none
  // keeps it out of registers.
  variable->var_state = vs_initialised;
  variable->var_regable = vr_none;
  routine->local_table->insert_symbol(variable, true);
  return variable;
}

// Outside a routine there is no table to hold the variable; the null is passed up, and
// check_default makes an error node of it.
tnode* zero_variable_load(tdef* type) {
  tstaticvarsym* variable = zero_variable_for(type);
  if (variable == nullptr) return nullptr;
  return loadnode_class->create_load(variable, variable->owner);
}

tnode* nil_of(tdef* type) { return pointerconstnode_class->create_pointer_constant(0, type); }

// A record or old-style object: Default fills it with zeros unless a part of
// it cannot be made that way (outside Delphi mode).
tnode* default_of_record(tinlinenode* node, tdef* type) {
  if (!current_settings.mode_switches.contains(m_delphi) && !type_supports_default(type)) {
    report_at(node, type_e_type_not_supported_default);
    return nullptr;
  }
  return zero_variable_load(type);
}

// The value takes one of three forms: a literal constant, a typed nil, or a load of the routine's
// zero-filled variable. Null means that there is no value to give, and the caller must not use it
// as "keep the node".
tnode* default_value_of(tinlinenode* node, tdef* type) {
  switch (type->def_kind) {
    case arraydef:
      if (is_dynamic_array_type(type)) return nil_of(type);
      return zero_variable_load(type);
    case recorddef:
    case variantdef:
      return default_of_record(node, type);
    case pointerdef:
    case classrefdef:
      return nil_of(type);
    case orddef:
    case enumdef:
      // Range checking is off because 0 need not belong to the type: the default of the subrange
      // 5..10 is still 0.
      return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), type, false);
    case stringdef: {
      tstringconstnode* empty = stringconstnode_class->create_from_shortstring(shortstring());
      // The literal is created as a short string and then changed in place to the string type that
      // was asked for.
      change_string_constant_type(empty, type);
      return empty;
    }
    case objectdef:
      if (is_reference_kind_object_type(type)) return nil_of(type);
      if (is_old_object_type(type)) return default_of_record(node, type);
      report_at(node, type_e_type_not_supported_default);
      return nullptr;
    case setdef: {
      // The 32 bytes are 256 bits, one for each element that a set can hold; all clear is the
      // empty set.
      const std::uint8_t zeros[32] = {};
      return setconstnode_class->create_set_constant(zeros, type);
    }
    case procvardef:
      // A procedural variable of pointer size is a bare address and can be nil. A larger one, such
      // as a method pointer, has several parts and is loaded from the zero-filled variable.
      if (type->byte_size() == build_pointer_size) return nil_of(type);
      return zero_variable_load(type);
    case floatdef:
      return realconstnode_class->create_real_constant(type, 0);
    case undefineddef:
      // A generic's bare name used as a type has no default and draws two errors. Other undefined
      // types get a typed nil.
      if (type->type_sym != nullptr && type->type_sym->options.contains(sp_generic_dummy)) {
        report_at(node, parser_e_generics_without_specialization_cannot);
        report_at(node, type_e_type_identifier_expected);
        return nullptr;
      }
      return nil_of(type);
    default:
      report_at(node, type_e_type_not_supported_default);
      return nullptr;
  }
}

// ---------------------------------------------------------------------------
// In-place operators

bool is_shift_or_rotate_assign(tinlinenumber number) {
  // These operators differ from the others in two ways: their operand is a count and not a value
  // of the variable's type, and on i386 their 64-bit forms become helper calls.
  return number == in_sar_assign_x_y || number == in_shl_assign_x_y || number == in_shr_assign_x_y ||
         number == in_rol_assign_x_y || number == in_ror_assign_x_y;
}

// A variable an in-place operator cannot work on: generic placeholders turn
// the node into nothing, anything else is an error.  True when the check
// is over (`result` may hold the replacement).
bool reject_non_integer_variable(tnode* variable, tnode*& result) {
  if (is_integer_type(variable->resultdef)) return false;
  // What a generic parameter will be is not known here, so it draws no error; the operation is
  // replaced by an empty node.
  if (is_undefined_or_constraint(variable->resultdef))
    result = nothingnode_class->create_nothing();
  else
    report_at(variable, type_e_ordinal_expression_expected);
  return true;
}

tnode* check_op_assign(tinlinenode* node) {
  // The type is set before the tests, so that the early returns below leave a node that has one.
  node->resultdef = void_type;
  if (current_routine_is_generic()) return nullptr;
  // The chain must hold exactly the operand and then the variable. Another shape is an internal
  // error and not a user's mistake.
  if (!is_chain(node->left)) report_internal_error(2017032501);
  auto* operand_para = as_para(node->left);
  if (operand_para->right == nullptr) report_internal_error(2017032502);
  auto* variable_para = as_para(operand_para->right);
  if (variable_para->right != nullptr) report_internal_error(2017032503);
  if (!is_valid_assignment_target(variable_para->left, true)) return nullptr;
  // The variable's old value takes part in the operation, so it counts as read as well as written
  // and must hold a value beforehand.
  record_variable_access(variable_para->left, vs_readwritten, tvarstateflags{vsf_must_be_valid});
  tnode* result = nullptr;
  // True ends the check: `result` is null after a reported error and an empty node for a generic
  // parameter.
  if (reject_non_integer_variable(variable_para->left, result)) return result;
  mark_left_index_unique(variable_para->left);
  if (!is_integer_type(operand_para->left->resultdef)) {
    report_at(operand_para->left, type_e_ordinal_expression_expected);
    return nullptr;
  }
  record_read(operand_para->left);
  // The operation in place has nothing to check under range or overflow
  // checking (bitwise operations, shifts and rotations); the operand's
  // conversion below is checked as any conversion is.
  tdef* operand_type = is_shift_or_rotate_assign(node->inlinenumber) ? static_cast<tdef*>(native_sint_type)
                                                                      : variable_para->left->resultdef;
  // A count is converted to the native integer whatever the variable is, so an Int64 variable
  // shifted by a Byte gets a native-size count. For and, or and xor the operand takes the
  // variable's type, so that both sides have the same width.
  wrap_in_type_conversion(operand_para->left, operand_type);
  return nullptr;
}

tnode* check_neg_not_assign(tinlinenode* node) {
  node->resultdef = void_type;
  if (current_routine_is_generic()) return nullptr;
  // The variable is the sole argument here and so element 0, where check_op_assign has its
  // operand.
  tnode** slot = argument_slot(node->left, 0);
  if (slot == nullptr) report_internal_error(2017032501);
  tnode* variable = *slot;
  if (!is_valid_assignment_target(variable, true)) return nullptr;
  record_variable_access(variable, vs_readwritten, tvarstateflags{vsf_must_be_valid});
  tnode* result = nullptr;
  if (reject_non_integer_variable(variable, result)) return result;
  // The negation and complement in place are not checked, whatever the
  // range and overflow checking of the call.
  mark_left_index_unique(variable);
  return nullptr;
}

// ---------------------------------------------------------------------------
// The rest

tnode* check_assigned(tinlinenode* node) {
  tnode** slot = argument_slot(node->left, 0);
  if (slot == nullptr) report_internal_error(ie_bad_argument_chain);
  tdef* type = (*slot)->resultdef;
  if (type != nullptr && type->def_kind == procvardef && !static_cast<tprocvardef*>(type)->is_plain_address()) {
    // A method pointer is assigned when its code address is.
    ttypesym* method_record = find_system_type_symbol("TMETHOD");
    // The method pointer is reread as a TMETHOD record and replaced by its CODE field, so its
    // other part plays no role in the answer.
    wrap_in_explicit_type_conversion(*slot, method_record->type_def);
    *slot = make_field_access_by_name(*slot, "CODE");
    // The conversion and field access were put in after the arguments had been typed, so the
    // subtree is checked again before anything relies on its type.
    if (is_chain(node->left))
      as_para(node->left)->check_argument_chain();
    else
      check_types_in_place(node->left);
    // The slot is fetched anew because checking in place may have put another node there.
    slot = argument_slot(node->left, 0);
  }
  record_read(*slot);
  node->resultdef = boolean_type;
  return nullptr;
}

tnode* check_type_query(tinlinenode* node) {
  if (is_jvm_target()) report_at(node, parser_e_language_feature_not_supported);
  tnode** slot = argument_slot(node->left, 0);
  if (slot == nullptr) report_internal_error(ie_bad_argument_chain);
  tdef* type = (*slot)->resultdef;
  // For an enumeration with gaps the error is reported for TypeInfo and GetTypeKind; the
  // managed-type query is exempt. Checking goes on afterwards, so the node still gets its result
  // type.
  if (node->inlinenumber != in_ismanagedtype_x && type != nullptr && type->def_kind == enumdef &&
      static_cast<tenumdef*>(type)->has_gaps)
    report_at(node, type_e_no_type_info_available);
  record_read(*slot);
  switch (node->inlinenumber) {
    case in_typeinfo_x:
      node->resultdef = void_pointer_type;
      break;
    case in_gettypekind_x:
      node->resultdef = typekind_type;
      break;
    default:
      node->resultdef = boolean_type;
      break;
  }
  return nullptr;
}

tnode* check_default(tinlinenode* node) {
  tnode** slot = argument_slot(node->left, 0);
  if (slot == nullptr || (*slot)->nodetype != typen) report_internal_error(2012032101);
  // The node gets no type of its own, because it is replaced in either case: by the default value
  // or by an error node.
  tnode* value = default_value_of(node, (*slot)->resultdef);
  if (value == nullptr) return errornode_class->create_error_node();
  return value;
}

tnode* check_assert(tinlinenode* node) {
  node->resultdef = void_type;
  tnode** condition = argument_slot(node->left, 0);
  if (condition == nullptr) {
    report_at(node, type_e_type_mismatch);
    return nullptr;
  }
  record_read(*condition);
  tdef* type = (*condition)->resultdef;
  // Within a generic routine the condition's type may still be undefined, and it is then let
  // through.
  if (!is_boolean_type(type) && !(type != nullptr && type->def_kind == undefineddef && current_routine_is_generic())) {
    report_type_at(*condition, type_e_boolean_expression_expected_but);
  } else if (tnode** message = argument_slot(node->left, 1)) {
    // The message is looked at when the condition was accepted. It is converted to a short string
    // here, before first_pass_assert moves it into the helper call.
    record_read(*message);
    wrap_in_type_conversion(*message, shortstring_type);
  }
  // The helper call does not exist in the tree before first_pass_assert builds it, so the routine
  // is marked here as one that makes calls.
  if (current_settings.local_switches.contains(cs_do_assertion) && current_procinfo != nullptr)
    current_procinfo->flags.include(pi_do_call);
  return nullptr;
}

// Bsf, Bsr and PopCnt take integers only.
tnode* check_bit_scan(tinlinenode* node) {
  tnode** slot = argument_slot(node->left, 0);
  if (slot == nullptr) report_internal_error(ie_bad_argument_chain);
  record_read(*slot);
  tdef* type = (*slot)->resultdef;
  if (!is_integer_type(type)) {
    report_type_at(*slot, type_e_integer_expression_expected_but);
    // After the error the node takes the argument's type, so that it does not go on without one.
    node->resultdef = type;
    return nullptr;
  }
  if (node->inlinenumber == in_popcnt_x) {
    node->resultdef = type;
  } else {
    const tordtype kind = static_cast<torddef*>(type)->ord_kind;
    // The result follows the argument's width and not its sign: Int64 and QWord give qword, the
    // narrower integers ulong. The cast to torddef relies on the integer test above.
    node->resultdef = kind == u64bit || kind == s64bit ? static_cast<tdef*>(qword_type) : ulong_type;
  }
  return nullptr;
}

tnode* check_box(tinlinenode* node) {
  if (node->inlinenumber == in_box_x) {
    // The result type of Box does not depend on its arguments, so it is set even after a wrong
    // count. Unbox takes its type from an argument, and a wrong count leaves it the error
    // definition.
    if (chain_length(node->left) != 1)
      emit_message1_at_guarded(node->pos, parser_e_wrong_number_parameters_specified, "KzrInternalBox");
    node->resultdef = class_tobject_type;
    return nullptr;
  }
  if (chain_length(node->left) != 2) {
    emit_message1_at_guarded(node->pos, parser_e_wrong_number_parameters_specified, "KzrInternalUnBox");
    node->resultdef = error_definition;
    return nullptr;
  }
  // The head of the chain is the last argument, here the type to unbox to. It must be a type node,
  // and that type becomes the type of the result.
  tnode* type_node = as_para(node->left)->left;
  if (type_node->nodetype != typen) report_internal_error(2011071701);
  static_cast<ttypenode*>(type_node)->allowed = true;
  node->resultdef = type_node->resultdef;
  return nullptr;
}

tnode* check_objc(tinlinenode* node) {
  tnode** slot = argument_slot(node->left, 0);
  if (slot == nullptr) report_internal_error(ie_bad_argument_chain);
  switch (node->inlinenumber) {
    case in_objc_selector_x:
      // The argument moves into the new node, which replaces the intrinsic; leaving it in the slot
      // as well would give it two owners.
      return objcselectornode_class->create_selector(take(*slot));
    case in_objc_protocol_x:
      return objcprotocolnode_class->create_protocol(take(*slot));
    default: {
      std::string encoding;
      tdef* failing = nullptr;
      // The encoding needs the argument's type alone, so the argument stays where it is. On
      // failure the message names the type that the encoder refused, not necessarily the
      // argument's own.
      if (!encode_objc_type_string((*slot)->resultdef, encoding, failing)) {
        emit_message1_at_guarded(node->pos, type_e_type_not_supported_interaction,
                                 std::string_view(type_name_for_message(failing, nullptr)));
        return errornode_class->create_error_node();
      }
      return stringconstnode_class->create_from_shortstring(shortstring(encoding));
    }
  }
}

}  // namespace

// Null keeps the node, with its result type set by the case or its helper; another node, as for
// Default, takes its place.
tnode* tinlinenode::check_types_other() {
  switch (inlinenumber) {
    case in_abs_long:
    case in_ror_x:
    case in_rol_x:
    case in_sar_x:
      record_intrinsic_arguments_read(this, 1);
      resultdef = wrapped_argument()->resultdef;
      return nullptr;
    case in_ror_x_y:
    case in_rol_x_y:
    case in_sar_x_y: {
      record_intrinsic_arguments_read(this, 2);
      // The count heads the chain and the value follows, so the result type is read from element
      // 1: a Word rotated by a Byte count is a Word.
      tnode** value = argument_slot(left, 1);
      if (value == nullptr) report_internal_error(ie_bad_argument_chain);
      resultdef = (*value)->resultdef;
      return nullptr;
    }
    case in_bsf_x:
    case in_bsr_x:
    case in_popcnt_x:
      return check_bit_scan(this);
    case in_and_assign_x_y:
    case in_or_assign_x_y:
    case in_xor_assign_x_y:
    case in_sar_assign_x_y:
    case in_shl_assign_x_y:
    case in_shr_assign_x_y:
    case in_rol_assign_x_y:
    case in_ror_assign_x_y:
      return check_op_assign(this);
    case in_neg_assign_x:
    case in_not_assign_x:
      return check_neg_not_assign(this);
    case in_assigned_x:
      return check_assigned(this);
    case in_typeinfo_x:
    case in_gettypekind_x:
    case in_ismanagedtype_x:
      return check_type_query(this);
    case in_default_x:
      return check_default(this);
    case in_assert_x_y:
      return check_assert(this);
    case in_box_x:
    case in_unbox_x_y:
      return check_box(this);
    case in_objc_selector_x:
    case in_objc_protocol_x:
    case in_objc_encode_x:
      return check_objc(this);
    default:
      // Numbers without a case above are passed on to the check for processor-specific intrinsics.
      return check_types_cpu_intrinsic();
  }
}

tnode* tinlinenode::first_pass_abs_long() {
  expectloc = LOC_REGISTER;
  return nullptr;
}

tnode* tinlinenode::first_pass_get_frame() {
  // The frame's address needs a frame, so the routine is told to set one up. first_pass_assert
  // builds such a node too, for the last argument of its helper call.
  if (current_procinfo != nullptr) current_procinfo->flags.include(pi_needs_stackframe);
  expectloc = LOC_CREGISTER;
  return nullptr;
}

// Assigned(p) is p <> nil.
tnode* tinlinenode::first_pass_assigned() {
  tnode** slot = argument_slot(left, 0);
  if (slot == nullptr) report_internal_error(ie_bad_argument_chain);
  tnode* comparison = addnode_class->create_binary_operator(unequaln, take(*slot), nilnode_class->create_nil());
  // The flag must be on before the type check, so that the check of the comparison already sees
  // it.
  comparison->flags.include(nf_load_procvar);
  check_types_in_place(comparison);
  first_pass_in_place(comparison);
  return comparison;
}

// Assert(c, m) is: if not c then kzr_assert(m, file, line, frame).
tnode* tinlinenode::first_pass_assert() {
  if (ifnode_class == nullptr) report_internal_error(ie_lowering_class_missing);
  tnode** condition = argument_slot(left, 0);
  if (condition == nullptr) report_internal_error(ie_bad_argument_chain);
  tnode** message_slot = argument_slot(left, 1);
  // Without a message an empty string is passed, so the helper gets four arguments in either case.
  tnode* message = message_slot != nullptr ? take(*message_slot) : nullptr;
  if (message == nullptr) message = stringconstnode_class->create_from_shortstring(shortstring());
  tsymbolmodule* module = symbol_module();
  std::string file_name;
  if (module != nullptr && module->source_files != nullptr)
    file_name = module->source_files->file_name_by_index(pos.file_index);
  // The chain is built from the last argument to the first: frame, line, file name, message.
  // Changing this order would hand the helper its arguments in the wrong places.
  tnode* arguments =
      para(create_inline_node(in_get_frame, false, nullptr),
           para(create_ordinal_constant_node(constexprint_from_int64(pos.line)),
                para(stringconstnode_class->create_from_shortstring(shortstring(file_name)), para(message, nullptr))));
  tnode* call = callnode_class->create_helper_call("kzr_assert", arguments);
  // The condition is moved into the negated test and not copied, so it is evaluated once. There is
  // no else branch: a true condition does nothing more.
  tnode* test = ifnode_class->create_if(notnode_class->create_not(take(*condition)), call, nullptr);
  test->flags.include(nf_internal);
  check_types_in_place(test);
  first_pass_in_place(test);
  return test;
}

tnode* tinlinenode::first_pass_popcnt() {
  tnode** slot = argument_slot(left, 0);
  if (slot == nullptr) report_internal_error(ie_bad_argument_chain);
  const char* suffix = nullptr;
  tdef* type = (*slot)->resultdef;
  // A type that is not ordinal is mapped to uvoid, so that it falls into the default case and its
  // internal error.
  switch (type != nullptr && type->def_kind == orddef ? static_cast<torddef*>(type)->ord_kind : uvoid) {
    case u8bit:
      suffix = "byte";
      break;
    case u16bit:
      suffix = "word";
      break;
    case u32bit:
      suffix = "dword";
      break;
    case u64bit:
      suffix = "qword";
      break;
    default:
      report_internal_error(2012082601);
  }
  // The helper's name ends in the argument's width: a Word calls kzr_popcnt_word. The call is
  // typed and passed here because it enters the tree after those steps have run for its
  // surroundings.
  tnode* call = callnode_class->create_helper_call(shortstring("kzr_popcnt_") + shortstring(suffix),
                                                   para(take(*slot), nullptr));
  check_types_in_place(call);
  first_pass_in_place(call);
  return call;
}

// Seg has no meaning on a flat address space: it is the constant 0.
tnode* tinlinenode::fold_to_zero_constant() {
  if (is_jvm_target()) report_at(this, parser_e_language_feature_not_supported);
  // The argument is discarded, but its use is still recorded. The flags are empty because Seg asks
  // for an address, so the variable need not hold a value.
  if (tnode* argument = wrapped_argument()) record_variable_access(argument, vs_read, tvarstateflags());
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(0), longint_type, false);
}

// Seg is replaced by the constant from fold_to_zero_constant, so a Seg node that reaches the first
// pass is an internal error.
tnode* tinlinenode::first_pass_seg() { report_internal_error(200104046); }

// GetTypeKind is the member of the system's type-kind enumeration that
// names the argument type's kind.
tnode* tinlinenode::first_pass_gettypekind() {
  tnode** slot = argument_slot(left, 0);
  if (slot == nullptr || *slot == nullptr || (*slot)->resultdef == nullptr) report_internal_error(ie_bad_argument_chain);
  // The kind's number is looked up in the enumeration behind typekind_type, which must declare a
  // member with that value. A failed search, or a symbol that is no enumeration member, is an
  // internal error.
  const TTypeKind kind = type_kind_of_def((*slot)->resultdef);
  tsym* member = typekind_type != nullptr && typekind_type->def_kind == enumdef
                     ? static_cast<tenumdef*>(typekind_type)->symbol_of_value(static_cast<asizeint>(kind))
                     : nullptr;
  if (member == nullptr) report_internal_error(2017081101);
  if (member->sym_kind != enumsym) report_internal_error(2017081102);
  return create_enum_constant_node(static_cast<tenumsym*>(member));
}

tnode* tinlinenode::first_pass_sar() {
  expectloc = LOC_REGISTER;
  return nullptr;
}

#if defined(QXC_CPU_I386)
// A shift or rotate in place of a 64-bit variable is a helper call.
tnode* tinlinenode::first_pass_op_assign_64bit() {
  const char* name = nullptr;
  switch (inlinenumber) {
    case in_sar_assign_x_y:
      name = "kzr_sar_assign_";
      break;
    case in_shl_assign_x_y:
      name = "kzr_shl_assign_";
      break;
    case in_shr_assign_x_y:
      name = "kzr_shr_assign_";
      break;
    case in_rol_assign_x_y:
      name = "kzr_rol_assign_";
      break;
    case in_ror_assign_x_y:
      name = "kzr_ror_assign_";
      break;
    default:
      report_internal_error(2017041301);
  }
  // The operand and the variable move into a new chain in the same order. The variable's
  // signedness picks the end of the name: a QWord shifted left calls kzr_shl_assign_qword, an
  // Int64 kzr_shl_assign_int64.
  auto* operand_para = as_para(left);
  auto* variable_para = as_para(operand_para->right);
  const bool is_signed = is_signed_type(variable_para->left->resultdef);
  tnode* arguments = para(take(operand_para->left), para(take(variable_para->left), nullptr));
  tnode* call = callnode_class->create_helper_call(shortstring(name) + shortstring(is_signed ? "int64" : "qword"),
                                                   arguments);
  check_types_in_place(call);
  first_pass_in_place(call);
  return call;
}
#endif

tnode* tinlinenode::first_pass_op_assign() {
  tnode** variable = argument_slot(left, 1);
  if (variable == nullptr) report_internal_error(2017032502);
#if defined(QXC_CPU_I386)
  // On i386 a shift or rotation of a 64-bit variable has to carry bits between two 32-bit halves
  // and goes to a helper. And, or and xor treat the halves independently and stay in place.
  if (is_integer_type((*variable)->resultdef) && is_wider_than_native_integer_type((*variable)->resultdef) &&
      is_shift_or_rotate_assign(inlinenumber))
    return first_pass_op_assign_64bit();
#endif
  // The operation leaves its result in the variable, so the expected location is that of the
  // variable.
  expectloc = (*variable)->expectloc;
  return nullptr;
}

tnode* tinlinenode::first_pass_neg_not_assign() {
  // The variable is element 0, as in check_neg_not_assign; first_pass_op_assign finds it as
  // element 1, behind the operand.
  tnode** variable = argument_slot(left, 0);
  if (variable == nullptr) report_internal_error(2017032501);
  expectloc = (*variable)->expectloc;
  return nullptr;
}

}  // namespace qxc
