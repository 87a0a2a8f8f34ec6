// Ordinal, set, bound and size intrinsics: the type checks and first passes
// of the word parts, Ord, Chr, Pred, Succ, Inc, Dec, Include, Exclude, Low,
// High, SizeOf and TypeOf, and the checked form of Inc and Dec.
#include "codegen/cgbase.h"
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/ninl.h"
#include "nodes/ninl_ordinal_helpers.h"
#include "nodes/nld.h"
#include "nodes/nmat.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "nodes/passdriver.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

const tvarstateflags must_be_valid{vsf_must_be_valid};
const tvarstateflags no_warning{};

bool leaves_checking(tdef* def) {
  return def != nullptr && (def->def_kind == undefineddef || def->options.contains(df_genconstraint));
}

bool in_generic_routine() {
  return current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
         current_procinfo->procdef->options.contains(df_generic);
}

bool checking_overflow_or_range(const tnode* node) {
  return node->localswitches.contains(cs_check_overflow) || node->localswitches.contains(cs_check_range);
}

tnode* constant(std::int64_t value, tdef* type, bool rangecheck) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), type, rangecheck);
}

tnode* internal_conversion(tnode* node, tdef* type) {
  return typeconvnode_class->create_internal_conversion(node, type);
}

tnode* binary(tnodetype nodetype, tnode* left, tnode* right) {
  return addnode_class->create_binary_operator(nodetype, left, right);
}

// A signed 64-bit ordinal type spanning the bounds of `type`, so that a
// range check of a sum covers enumerations and characters too.
tdef* range_type_of(tdef* type) {
  return new torddef(s64bit, ordinal_type_low_bound(type), ordinal_type_high_bound(type), true);
}

// The whole 64-bit integer type an Inc, Dec, Pred or Succ of a narrower
// 64-bit subrange adds in, or nil: a sum of two such values keeps the
// subrange type, and its conversion back would check nothing.
tdef* whole_64bit_type_of(tdef* type) {
  if (!is_64bit_integer_type(type)) return nullptr;
  tdef* whole = is_signed_type(type) ? int64_type : qword_type;
  if (constexprint_equal(ordinal_type_low_bound(type), ordinal_type_low_bound(whole)) &&
      constexprint_equal(ordinal_type_high_bound(type), ordinal_type_high_bound(whole)))
    return nullptr;
  return whole;
}

// The sum of an ordinal and its amount in the type its range check is made
// in: an enumeration or a character in the native integer, a narrower
// 64-bit subrange in its whole 64-bit type `whole`.
tnode* checked_ordinal_sum(tnodetype nodetype, tdef* type, tdef* whole, tnode* operand, tnode* amount) {
  if (!is_integer_type(type)) {
    operand = internal_conversion(operand, native_sint_type);
    amount = internal_conversion(amount, native_sint_type);
  } else if (whole != nullptr) {
    operand = internal_conversion(operand, whole);
  }
  return binary(nodetype, operand, amount);
}

// The conversion of an Inc, Dec, Pred or Succ sum back to the type: an
// integer converts directly, any other ordinal through its 64-bit range;
// both checked unless `internal`, then internally to the type.
tnode* convert_sum_back(tnode* sum, tdef* type, bool internal) {
  tdef* checked = is_integer_type(type) ? type : range_type_of(type);
  sum = internal ? internal_conversion(sum, checked) : typeconvnode_class->create_conversion(sum, checked);
  return internal_conversion(sum, type);
}

// In the ISO modes a value of a subrange is one of its host type: Pred
// and Succ of it give a value of the host, which only the host's range
// limits.
tdef* iso_host_type(tdef* type) {
  if (type->def_kind == orddef && is_integer_type(type)) {
    tdef* standard = integer_type_for_ordtype(static_cast<torddef*>(type)->ord_kind);
    if (constexprint_equal(ordinal_type_low_bound(type), ordinal_type_low_bound(standard)) &&
        constexprint_equal(ordinal_type_high_bound(type), ordinal_type_high_bound(standard)))
      return type;
  }
  return ordinal_base_type(type);
}

// The type name a message shows.
std::string name_of(tdef* def) { return def != nullptr ? std::string(def->type_display_name().view()) : ""; }

}  // namespace

// ---------------------------------------------------------------------------
// Type check

namespace {

// The hidden high companion of the open parameter loaded in `slot`.
tnode* high_companion_load(tnode*& slot) {
  tparavarsym* parameter = nullptr;
  if (slot->nodetype == loadn) {
    tsym* symbol = static_cast<tloadnode*>(slot)->symbol;
    if (symbol->sym_kind == paravarsym) parameter = static_cast<tparavarsym*>(symbol);
  }
  return make_high_load(parameter);
}

tnode* check_types_inc_dec(tinlinenode* node) {
  node->resultdef = void_type;
  if (in_generic_routine()) return nullptr;
  if (node->left == nullptr) {
    emit_message_at_guarded(node->pos, type_e_type_mismatch);
    return nullptr;
  }
  // The chain holds the variable first, then the amount.
  tcallparanode* variable_para = as_para(node->left);
  tnode*& variable = variable_para->left;
  tcallparanode* amount_para = as_para(variable_para->right);
  is_valid_assignment_target(variable, true);
  record_variable_access(variable, vs_readwritten, must_be_valid);
  tdef* type = variable->resultdef;

  if (is_pointer_type(type) || is_enumeration_type(type) || is_ordinal_type(type) || is_currency_type(type)) {
    mark_left_index_unique(variable);
    if (amount_para == nullptr) return nullptr;
    tnode*& amount = amount_para->left;
    if (!is_integer_type(amount->resultdef)) {
      emit_message_at_guarded(amount->pos, type_e_ordinal_expression_expected);
    } else {
      record_variable_access(amount, vs_read, must_be_valid);
      if (!checking_overflow_or_range(node)) {
        if (is_pointer_type(type)) {
          auto* pointer = static_cast<tpointerdef*>(type);
          tdef* step = is_signed_type(amount->resultdef) ? pointer->integer_companion_def()
                                                         : pointer->alternate_integer_def();
          wrap_in_type_conversion(amount, step);
        } else if (is_integer_type(type)) {
          wrap_in_type_conversion(amount, type);
        } else {
          wrap_in_internal_type_conversion(amount, type);
        }
      }
    }
    if (amount_para->right != nullptr) report_internal_error(2006020901);
    return nullptr;
  }

  if (leaves_checking(type)) return nothingnode_class->create_nothing();
  tnode* slot = node;
  if (try_unary_operator_overload(slot, toverload_check_flags{ocf_check_only})) {
    tnode* target = copy_node_tree(variable);
    if (!try_unary_operator_overload(slot, {}) || slot == node) {
      delete target;
      return nullptr;
    }
    if (slot->nodetype == nothingn) {
      delete target;
      return slot;
    }
    return assignmentnode_class->create_assignment(target, slot);
  }
  emit_message_at_guarded(variable->pos, type_e_ordinal_expression_expected);
  return nullptr;
}

tnode* check_types_include_exclude(tinlinenode* node) {
  node->resultdef = void_type;
  if (in_generic_routine()) return nullptr;
  tcallparanode* set_para = as_para(node->left);
  if (set_para == nullptr || set_para->right == nullptr) {
    emit_message_at_guarded(node->pos, type_e_type_mismatch);
    return nullptr;
  }
  tnode*& set = set_para->left;
  is_valid_assignment_target(set, true);
  record_variable_access(set, vs_readwritten, must_be_valid);
  tdef* type = set->resultdef;
  if (type != nullptr && type->def_kind == setdef) {
    tnode*& element = as_para(set_para->right)->left;
    record_variable_access(element, vs_read, must_be_valid);
    wrap_in_type_conversion(element, static_cast<tsetdef*>(type)->element_def);
    return nullptr;
  }
  if (type != nullptr && type->def_kind == undefineddef) return nullptr;
  emit_message_guarded(type_e_type_mismatch);
  return nullptr;
}

tnode* check_types_low_high(tinlinenode* node) {
  tnode*& slot = single_argument_slot(node->left);
  tdef* type = slot->resultdef;
  const bool high = node->inlinenumber == in_high_x;
  // The type the simplifier's constant will have; a node that is replaced
  // here never keeps it.
  node->resultdef = type;
  if (type == nullptr) return nullptr;
  switch (type->def_kind) {
    case undefineddef:
      node->resultdef = byte_type;
      return nullptr;
    case arraydef: {
      node->resultdef = static_cast<tarraydef*>(type)->range_def;
      if (!high || (!is_open_array_type(type) && !is_array_of_const_type(type) && !is_dynamic_array_type(type))) {
        record_variable_access(slot, vs_read, no_warning);
        return nullptr;
      }
      if (!is_dynamic_array_type(type)) {
        record_variable_access(slot, vs_read, no_warning);
        return high_companion_load(slot);
      }
      record_variable_access(slot, vs_read, must_be_valid);
      tnode* argument = internal_conversion(take_node(slot), void_pointer_type);
      return callnode_class->create_helper_call("kzr_dynarray_high", callparanode_class->create_para(argument, nullptr));
    }
    case orddef:
    case enumdef:
      return nullptr;
    case setdef:
      node->resultdef = static_cast<tsetdef*>(type)->element_def;
      return nullptr;
    case stringdef: {
      node->resultdef = byte_type;
      auto* string = static_cast<tstringdef*>(type);
      if (!high) {
        record_variable_access(slot, vs_read, no_warning);
        return nullptr;
      }
      if (string->string_kind == st_shortstring) {
        if (!is_open_shortstring_type(type)) return nullptr;
        record_variable_access(slot, vs_read, no_warning);
        return high_companion_load(slot);
      }
      // Every string with a length field (long strings too: folding has no
      // rule for them) is measured at run time.
      tnode* length = inlinenode_class->create_intrinsic(in_length_x, false, take_node(slot));
      if (!node->localswitches.contains(cs_zerobasedstrings)) return length;
      return binary(subn, length, constant(1, native_sint_type, false));
    }
    default:
      emit_message_guarded(type_e_type_mismatch);
      node->resultdef = error_definition;
      return nullptr;
  }
}

tnode* check_types_sizeof(tinlinenode* node) {
  tnode*& slot = single_argument_slot(node->left);
  record_variable_access(slot, vs_read, no_warning);
  node->resultdef = ptr_sint_type;
  tdef* type = slot->resultdef;
  if (type == nullptr || type->def_kind == undefineddef || current_procinfo == nullptr ||
      current_procinfo->procdef == nullptr || paramanager == nullptr)
    return nullptr;
  if (!paramanager->has_hidden_high_parameter(vs_value, type, current_procinfo->procdef->calling_convention)) {
    // Only an object's or a class's size is read at run time; the size of
    // any other value that the compiler asks for (the caller's copy of an
    // array passed by value) is its type's.
    if (type->def_kind == objectdef || type->def_kind == classrefdef) return nullptr;
    return constant(type->byte_size(), ptr_sint_type, false);
  }

  // An open array passed by value: its size is known only at run time.
  if (slot->nodetype != loadn) report_internal_error(2014120701);
  tnode* high = high_companion_load(slot);
  if (high == nullptr) return nullptr;
  tnode* size = binary(addn, internal_conversion(high, ptr_sint_type), constant(1, ptr_sint_type, false));
  auto* array = type->def_kind == arraydef ? static_cast<tarraydef*>(type) : nullptr;
  if (array != nullptr && is_bitpacked_array_type(type) && array->element_bit_size() != 8) {
    check_types_in_place(size);
    const bool constant_count = size->nodetype == ordconstn;
    delete size;
    if (!constant_count) report_internal_error(2006081511);
    return constant(type->byte_size(), ptr_sint_type, false);
  }
  const std::int64_t element_size = array != nullptr ? array->element_byte_size() : 1;
  if (element_size != 1) size = binary(muln, size, constant(element_size, ptr_sint_type, false));
  return size;
}

// With overflow or range checking on, Pred and Succ become a checked
// subtraction or addition of 1.
tnode* first_pass_pred_succ(tinlinenode* node) {
  if (!checking_overflow_or_range(node) || node->flags.contains(nf_internal)) return nullptr;
  tnode*& slot = single_argument_slot(node->left);
  tdef* type = slot->resultdef;
  tdef* whole = whole_64bit_type_of(type);
  tnode* one = constant(1, whole != nullptr ? whole : type, false);
  check_types_in_place(one);
  tnode* sum = checked_ordinal_sum(node->inlinenumber == in_succ_x ? addn : subn, type, whole, take_node(slot), one);
  if (node->flags.contains(nf_internal)) sum->flags.include(nf_internal);
  tnode* result = convert_sum_back(sum, node->resultdef, false);
  first_pass_in_place(result);
  return result;
}

}  // namespace


tnode* tinlinenode::check_types_ordinal() {
  // The parser gives every intrinsic of this family but Inc and Dec its
  // argument.
  if (left == nullptr && inlinenumber != in_inc_x && inlinenumber != in_dec_x) report_internal_error(2026122771);
  switch (inlinenumber) {
    case in_lo_word:
    case in_hi_word:
    case in_lo_long:
    case in_hi_long:
    case in_lo_qword:
    case in_hi_qword: {
      const bool wide = inlinenumber != in_lo_word && inlinenumber != in_hi_word;
      if (wide && (current_settings.mode_switches.contains(m_delphi) ||
                   current_settings.mode_switches.contains(m_tp7)))
        emit_message(type_w_lo_hi_dword_qword);
      tnode* argument = single_argument_slot(left);
      record_variable_access(argument, vs_read, must_be_valid);
      if (!is_integer_type(argument->resultdef))
        emit_message1_guarded(type_e_integer_expression_expected_but, name_of(argument->resultdef));
      if (inlinenumber == in_lo_word || inlinenumber == in_hi_word)
        resultdef = byte_type;
      else if (inlinenumber == in_lo_long || inlinenumber == in_hi_long)
        resultdef = word_type;
      else
        resultdef = ulong_type;
      return nullptr;
    }

    case in_ord_x: {
      tnode* argument = single_argument_slot(left);
      record_variable_access(argument, vs_read, must_be_valid);
      tdef* type = argument->resultdef;
      const bool accepted = is_ordinal_type(type) || is_enumeration_type(type) ||
                            (is_pointer_type(type) && current_settings.mode_switches.contains(m_mac));
      if (!accepted) {
        emit_message_guarded(type_e_ordinal_expression_expected);
        resultdef = error_definition;
        return nullptr;
      }
      // The simplifier replaces the node; until then it has the argument's
      // type.
      resultdef = type;
      return nullptr;
    }

    case in_chr_byte:
      record_variable_access(single_argument_slot(left), vs_read, must_be_valid);
      resultdef = char_type;
      return nullptr;

    case in_pred_x:
    case in_succ_x: {
      tnode* argument = single_argument_slot(left);
      record_variable_access(argument, vs_read, must_be_valid);
      tdef* type = argument->resultdef;
      resultdef = type;
      if (leaves_checking(type)) return nullptr;
      if (!is_ordinal_type(type)) {
        emit_message_guarded(type_e_ordinal_expression_expected);
        return nullptr;
      }
      if (current_settings.mode_switches.contains(m_iso) || current_settings.mode_switches.contains(m_extpas))
        resultdef = iso_host_type(type);
      if (type->def_kind == enumdef && static_cast<tenumdef*>(type)->has_gaps &&
          !current_settings.mode_switches.contains(m_delphi) && !flags.contains(nf_internal))
        emit_message_guarded(type_e_succ_pred_enums_assignments);
      return nullptr;
    }

    case in_inc_x:
    case in_dec_x:
      return check_types_inc_dec(this);

    case in_include_x_y:
    case in_exclude_x_y:
      return check_types_include_exclude(this);

    case in_low_x:
    case in_high_x:
      return check_types_low_high(this);

    case in_sizeof_x:
      return check_types_sizeof(this);

    case in_typeof_x: {
      if (is_jvm_target()) emit_message_guarded(parser_e_language_feature_not_supported);
      tnode*& slot = single_argument_slot(left);
      check_types_in_place(slot);
      record_variable_access(slot, vs_read, no_warning);
      tdef* type = slot->resultdef;
      if (type != nullptr && type->def_kind == objectdef &&
          !static_cast<tobjectdef*>(type)->object_options.contains(oo_has_vmt))
        emit_message_guarded(type_e_typeof_can_only_used);
      resultdef = void_pointer_type;
      return nullptr;
    }

    default:
      report_internal_error(2026122770);
  }
}





// ---------------------------------------------------------------------------
// First pass

// Run-time SizeOf and TypeOf of objects and classes, and checked Pred and
// Succ.
tnode* tinlinenode::first_pass_ordinal() {
  expectloc = LOC_REGISTER;
  if (inlinenumber == in_pred_x || inlinenumber == in_succ_x) return first_pass_pred_succ(this);

  tnode*& slot = single_argument_slot(left);
  tdef* type = slot->resultdef;
  if (type == nullptr || type->def_kind == undefineddef) return nullptr;
  tnode* address;
  tdef* class_type;
  if (type->def_kind == objectdef) {
    class_type = type;
    address = loadvmtaddrnode_class->create_load_vmt_address(take_node(slot));
  } else if (type->def_kind == classrefdef) {
    class_type = static_cast<tclassrefdef*>(type)->pointed_def;
    address = take_node(slot);
  } else {
    report_internal_error(2015122702);
  }

  tnode* result;
  if (inlinenumber == in_sizeof_x) {
    trecorddef* layout = static_cast<tobjectdef*>(class_type)->vmt_layout_record_def();
    // Without the layout record there is no "VINSTANCESIZE" field to read.
    if (layout == nullptr) report_internal_error(2010061902);
    tnode* table = typeconvnode_class->create_explicit_conversion(address, tpointerdef::shared_pointer_to(layout));
    result = make_field_access_by_name(derefnode_class->create_deref(table), "VINSTANCESIZE");
  } else {
    result = internal_conversion(address, void_pointer_type);
  }
  first_pass_in_place(result);
  return result;
}

tnode* tinlinenode::first_pass_inc_dec() {
  expectloc = LOC_VOID;
  tnode* variable = as_para(left)->left;
  if (checking_overflow_or_range(this) && !is_pointer_type(variable->resultdef)) return expand_inc_dec(this);
  return nullptr;
}

tnode* tinlinenode::first_pass_include_exclude() {
  expectloc = LOC_VOID;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The checked forms of the operations in place

namespace {

// variable := value_of(variable) in an internal block, checked as such an
// assignment is.  A costly variable expression is evaluated once, through
// a temporary that holds its address.
template <typename ValueOf>
tnode* assign_in_place_checked(tnode* variable, ValueOf value_of) {
  tdef* type = variable->resultdef;
  tstatementnode* cursor = nullptr;
  tblocknode* block = create_internal_block(cursor);

  ttempcreatenode* address_temp = nullptr;
  auto variable_use = [&]() -> tnode* {
    if (address_temp == nullptr) return copy_node_tree(variable);
    tnode* through = derefnode_class->create_deref(temprefnode_class->create_temp_ref(address_temp));
    return internal_conversion(through, type);
  };
  if (estimate_tree_cost(variable) >= 4) {
    address_temp = tempcreatenode_class->create_temp(void_pointer_type, void_pointer_type->byte_size(), tt_persistent,
                                                     true);
    chain_statement(cursor, address_temp);
    tnode* address = addrnode_class->create_internal_address_of(copy_node_tree(variable));
    chain_statement(cursor, assignmentnode_class->create_internal_assignment(
                                temprefnode_class->create_temp_ref(address_temp), address));
  }

  tnode* value = value_of(variable_use());
  exclude_node_flags_in_tree(value, tnodeflags{nf_pass1_done, nf_write, nf_modify});
  check_types_in_place(value);

  tnode* assignment = assignmentnode_class->create_assignment(variable_use(), value);
  assignment->flags.exclude(nf_pass1_done);
  first_pass_in_place(assignment);
  chain_statement(cursor, assignment);
  if (address_temp != nullptr) chain_statement(cursor, tempdeletenode_class->create_temp_delete(address_temp));

  tnode* result = block;
  first_pass_in_place(result);
  return result;
}

}  // namespace

// Inc and Dec: variable := type(range(variable +- amount)).
tnode* expand_inc_dec(tinlinenode* node) {
  // The type check has reported an Inc or Dec without arguments.
  if (node->left == nullptr) report_internal_error(2026122771);
  tcallparanode* variable_para = as_para(node->left);
  tcallparanode* amount_para = as_para(variable_para->right);
  tnode* variable = variable_para->left;
  tdef* type = variable->resultdef;
  tdef* whole = whole_64bit_type_of(type);

  tnode* amount;
  if (amount_para != nullptr) {
    if (amount_para->right != nullptr) emit_message_guarded(parser_e_illegal_expression);
    amount = take_node(amount_para->left);
  } else {
    amount = constant(1, whole != nullptr ? whole : type, false);
  }
  check_types_in_place(amount);

  return assign_in_place_checked(variable, [&](tnode* operand) {
    tnode* sum = checked_ordinal_sum(node->inlinenumber == in_inc_x ? addn : subn, type, whole, operand, amount);
    return convert_sum_back(sum, type, node->flags.contains(nf_internal));
  });
}

// The negation in place: variable := -variable, whose negation and
// conversion back are checked as in any such assignment.
tnode* expand_neg_assign(tinlinenode* node) {
  if (node->left == nullptr) report_internal_error(2017032501);
  return assign_in_place_checked(single_argument_slot(node->left), [](tnode* operand) -> tnode* {
    return unaryminusnode_class->create_negate(operand);
  });
}

}  // namespace qxc
