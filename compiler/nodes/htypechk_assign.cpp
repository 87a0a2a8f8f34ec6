// The assignability and variable-state checks: whether an expression may be
// written or addressed, how its variables are used, and which variables
// lose their register because their address escapes.
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "driver/utilroutines.h"
#include "nodes/htypechk.h"
#include "nodes/nbas.h"
#include "nodes/ncnv.h"
#include "nodes/ninl.h"
#include "nodes/nld.h"
#include "nodes/nmem.h"
#include "nodes/nutils.h"
#include "symbols/builtinsyms.h"
#include "symbols/defcmp.h"
#include "symbols/defutil.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// new state = transition[old state][access]
constexpr tvarstate state_transition[tvarstate_count][tvarstate_count] = {
    {vs_none, vs_declared, vs_initialised, vs_read, vs_read_not_warned, vs_referred_not_inited, vs_written,
     vs_readwritten},
    {vs_none, vs_declared, vs_initialised, vs_read, vs_read_not_warned, vs_referred_not_inited, vs_written,
     vs_readwritten},
    {vs_none, vs_initialised, vs_initialised, vs_read, vs_read, vs_read, vs_written, vs_readwritten},
    {vs_none, vs_read, vs_read, vs_read, vs_read, vs_read, vs_readwritten, vs_readwritten},
    {vs_none, vs_read_not_warned, vs_read, vs_read, vs_read_not_warned, vs_read_not_warned, vs_readwritten,
     vs_readwritten},
    {vs_none, vs_referred_not_inited, vs_read, vs_read, vs_read_not_warned, vs_referred_not_inited, vs_written,
     vs_readwritten},
    {vs_none, vs_written, vs_written, vs_readwritten, vs_readwritten, vs_written, vs_written, vs_readwritten},
    {vs_none, vs_readwritten, vs_readwritten, vs_readwritten, vs_readwritten, vs_readwritten, vs_readwritten,
     vs_readwritten},
};

// Fields and absolute variables fall outside this test, so their state is not tracked and a walk
// that ends at one takes no register away. The assignability walk accepts absolute variables
// separately, in `step_load`.
bool is_normal_variable(const tsym* sym) {
  return sym->sym_kind == staticvarsym || sym->sym_kind == localvarsym || sym->sym_kind == paravarsym;
}

// The routine being compiled, or nil.

// Whether the table is the local or the parameter table of the routine
// being compiled.
bool table_of_current_routine(const TSymtable* table) {
  // Between routines there is no current routine and the answer is false. Variables of an
  // enclosing routine also give false, because only the two tables of the innermost routine are
  // compared.
  const tprocdef* routine = current_routine();
  return routine != nullptr && table != nullptr &&
         (table == routine->local_table || table == routine->parameter_table);
}


// The state update of a variable reached through the load.
void update_variable_state(tloadnode* load, tabstractvarsym* var, tvarstate& access, tvarstateflags& flags) {
  // Only these three old states can lead to a message. The update at the end moves a plainly read
  // variable on to `vs_read`, which is not among them, so the same variable is not reported at
  // each later read.
  if (flags.contains(vsf_must_be_valid) &&
      (var->var_state == vs_declared || var->var_state == vs_read_not_warned ||
       var->var_state == vs_referred_not_inited)) {
    TSymtable* table = var->owner;
    const bool tracked = table != nullptr && !var->var_options.contains(vo_is_external) &&
                         (table->table_kind == staticsymtable || table->table_kind == localsymtable ||
                          table->table_kind == parasymtable) &&
                         table_of_current_routine(table);
    if (!tracked) {
      // An unset variable that cannot be judged from this routine gets the weaker state instead of
      // a message. From `vs_declared` it goes to `vs_read_not_warned`, which is still one of the
      // states tested above, so a later read can yet be reported.
      if (access == vs_read) access = vs_read_not_warned;
    } else {
      // The hint mark goes on the load before the optimizer switch is tested, so it is recorded
      // even when `cs_opt_nodedfa` keeps this function from giving a message.
      if (flags.contains(vsf_use_hints)) load->loadnodeflags.include(loadnf_only_uninitialized_hint);
      if (!current_settings.optimizer_switches.contains(cs_opt_nodedfa)) {
        if (var->var_options.contains(vo_is_funcret)) {
          tdef* type = var->var_def;
          const bool managed = type != nullptr && type->needs_managed_init();
          // Clearing the flags drops `vsf_use_hints`, so an unset managed result is reported as a
          // warning. The exception is a string result whose caller passed
          // `vsf_use_hint_for_string_result`: there the hint survives. This must come before
          // `hint` is computed.
          if (managed && (!is_string_type(type) || !flags.contains(vsf_use_hint_for_string_result))) flags.clear();
          const bool hint = flags.contains(vsf_use_hints);
          tmsgnumber number = managed ? (hint ? sym_h_function_result_variable_managed
                                              : sym_w_function_result_variable_managed)
                                      : (hint ? sym_h_function_result_variable_does
                                              : sym_w_function_result_variable_does);
          emit_message_at_guarded(load->pos, number);
        } else {
          // Whether the message speaks of a local variable is decided by the table the load found
          // the symbol in; the owner table stands in when the load has none.
          const TSymtable* load_table = load->found_in_table != nullptr ? load->found_in_table : table;
          report_uninitialised_variable(load->pos, !flags.contains(vsf_use_hints) || is_jvm_target(),
                                        load_table->table_kind == localsymtable,
                                        load->resultdef != nullptr && load->resultdef->needs_managed_init(),
                                        var->source_name());
        }
      }
    }
  }
  // The access may have been weakened above, so this step comes last. For example, `vs_declared`
  // with access `vs_written` becomes `vs_written`, and a following `vs_read` makes it
  // `vs_readwritten`. The row and column orders must match the order of `tvarstate`.
  var->var_state = state_transition[var->var_state][access];
}

// Follows the expression down to the variable or temp that holds the storage and takes its
// register away. While `records_only` is set, only storage of a record type is affected: in `p.x`
// a record `p` must be in memory, but a class reference `p` may stay in a register because the
// field lies elsewhere.
void mark_unfit_for_register_walk(tnode* expression, tregableinfoflags how,
                                                                     bool records_only) {
  if (expression == nullptr) return;
  if (how.contains(ra_addr_taken)) expression->flags.include(nf_address_taken);
  tnode* node = expression;
  // The comparison relies on the order of `tnodetype`: kinds placed before `loadn` end the walk.
  while (node != nullptr && node->nodetype >= loadn) {
    switch (node->nodetype) {
      case loadn: {
        tsym* sym = static_cast<tloadnode*>(node)->symbol;
        if (!is_normal_variable(sym)) return;
        auto* var = static_cast<tabstractvarsym*>(sym);
        // Both marks are set whatever `records_only` says; only the register decision below
        // depends on it.
        if (how.contains(ra_addr_taken)) var->addr_taken = true;
        if (how.contains(ra_different_scope)) var->different_scope = true;
        // A variable that is already `vr_none` is never raised again. A parameter drops to
        // `vr_addr` when the caller passed `ra_addr_regable`; other variables, and parameters
        // without that flag, drop to `vr_none`.
        if (var->var_regable != vr_none && (!records_only || is_record_type(var->var_def)))
          var->var_regable =
              sym->sym_kind == paravarsym && how.contains(ra_addr_regable) ? vr_addr : vr_none;
        return;
      }
      case subscriptn:
        records_only = true;
        node = static_cast<tsubscriptnode*>(node)->left;
        break;
      case typeconvn: {
        auto* conv = static_cast<ttypeconvnode*>(node);
        // The array lies where the pointer points, so the pointer variable itself can keep its
        // register.
        if (conv->convtype == tc_pointer_2_array) return;
        // A variable viewed as a record is itself the storage of the field selected above, so it
        // must lose its register even though its own type is no record.
        if (is_record_type(conv->resultdef)) records_only = false;
        node = conv->left;
        break;
      }
      case vecn: {
        tnode* array = static_cast<tvecnode*>(node)->left;
        tdef* type = array != nullptr ? array->resultdef : nullptr;
        // Only arrays stored in place, and short and long strings, contain their elements. For
        // other indexed types the element lies outside the variable and the walk stops without
        // touching it.
        if (type == nullptr || type->def_kind != arraydef || is_special_array_type(type)) {
          if (!is_shortstring_type(type) && !is_longstring_type(type)) return;
        }
        node = array;
        break;
      }
      case temprefn: {
        ttempinfo* info = static_cast<ttemprefnode*>(node)->tempinfo;
        if (info == nullptr) return;
        // The changes are collected in a copy and written back once through the accessor, which is
        // the only way this function stores temp flags.
        ttempinfoflags changed = info->flags;
        if (how.contains(ra_addr_taken)) changed.include(ti_addr_taken);
        if (changed.contains(ti_may_be_in_reg) && (!records_only || is_record_type(info->temptypedef)))
          changed.exclude(ti_may_be_in_reg);
        tempinfoaccessor_class->store_field(info->flags, changed);
        return;
      }
      default:
        return;
    }
  }
}

// One run of the assignability walk.
class tassignability_walk {
 public:
  // `error_` is the message for nodes that have no more specific one. Constants take precedence
  // over properties: `valid_for_address_of` gets the first message, `valid_for_assignment` the
  // second and `is_valid_assignment_target` the third.
  tassignability_walk(assignability_options options, bool report) : options_(options), report_(report) {
    if (options.contains(allow_const))
      error_ = type_e_variable_identifier_expected;
    else if (options.contains(allow_property))
      error_ = type_e_argument_cannot_assigned;
    else
      error_ = type_e_cant_take_address_constant;
  }

  bool run(tnode* expression);

 private:
  // The message at the node, when reporting.
  void fail(const tnode* node, tmsgnumber number) {
    if (report_) emit_message_at_guarded(node->pos, number);
  }
  void fail1(const tnode* node, tmsgnumber number, const shortstring& arg) {
    if (report_) emit_message1_at_guarded(node->pos, number, arg.view());
  }
  bool check_const_or_final(tnode* node, tabstractvarsym* var);
  bool bit_packed_element_ok(const tnode* node, asizeint bit_offset, asizeint bit_size, tdef* type);
  // A step that moves on sets `done` to false, and its return value is then meaningless because
  // the next step overwrites it. Only the value returned with `done` true counts.
  bool step(tnode*& node, bool& done);
  bool step_property(tnode* node);
  bool step_load(tnode* node);
  bool step_subscript(tnode*& node, bool& done);
  bool step_typeconv(tnode*& node, bool& done);
  bool step_block(tnode*& node, bool& done);
  bool step_index(tnode*& node, bool& done);
  void discard_write_marks(bool result);

  assignability_options options_;
  bool report_;
  tmsgnumber error_;
  // The walk runs from the selected part inwards to the variable, so while these flags are false
  // the node at hand is the outermost of its kind. In `a.b.c` the field `c` is met first, then
  // `b`.
  bool passed_subscript_ = false;
  bool passed_index_ = false;
  bool passed_conversion_ = false;
  // These two are set on arrival at a property and combined with the passed flags to tell a write
  // to the whole property from a write to a part of its value.
  bool property_record_ = false;
  bool property_string_ = false;
  // The conversions given the written-side mark by this walk.
  std::vector<ttypeconvnode*> marked_;
};

// Reached for constant, constref and final variables, and for final fields. A final one may be
// written only inside a constructor of the structure that owns it: the class constructor for a
// static variable, an ordinary constructor otherwise. A load marked
// `loadnf_isinternal_ignoreconst` is exempt.
bool tassignability_walk::check_const_or_final(tnode* node, tabstractvarsym* var) {
  if (options_.contains(allow_const)) return true;
  if (node->nodetype == loadn &&
      static_cast<tloadnode*>(node)->loadnodeflags.contains(loadnf_isinternal_ignoreconst))
    return true;
  if (var->var_spez == vs_final) {
    const tprocdef* routine = current_routine();
    if (routine != nullptr && routine->owner == var->owner) {
      const tproctypeoption wanted = var->sym_kind == staticvarsym ? potype_class_constructor : potype_constructor;
      if (routine->routine_kind == wanted) return true;
    }
    fail(node, type_e_final_class_fields_can);
    return false;
  }
  fail(node, type_e_cant_assign_values_const);
  return false;
}

// A bit-packed element is addressable only when it starts on a byte and
// an ordinal one fills a power-of-two number of bytes.
bool tassignability_walk::bit_packed_element_ok(const tnode* node, asizeint bit_offset, asizeint bit_size,
                                                tdef* type) {
  std::int32_t exponent = 0;
  // For example, a 16-bit ordinal at bit 8 passes: 8 is divisible by 8 and 16 / 8 = 2 is a power
  // of two. A 24-bit ordinal at the same place fails with 3 bytes, and nothing starting at bit 4
  // passes. `exponent` is only filled because the helper needs a place for it.
  if (bit_offset % 8 == 0 && (!is_ordinal_type(type) || log2_if_power_of_two(bit_size / 8, exponent)))
    return true;
  fail(node, options_.contains(allow_property) ? parser_e_bit_packed_array_elements
                                                : parser_e_address_cannot_taken_bit);
  return false;
}

// A property: whether what the walk passed on the way lets it be written.
bool tassignability_walk::step_property(tnode* node) {
  if (is_record_type(node->resultdef)) property_record_ = true;
  if (is_string_type(node->resultdef)) property_string_ = true;
  if (!options_.contains(allow_property)) {
    if ((passed_index_ && property_string_) ||
        (options_.contains(allow_address_of) && (node->nodetype == subscriptn || node->nodetype == vecn)))
      return true;
    fail(node, error_);
    return false;
  }
  // Writing a part of a property's value would change only the value that was read, not the
  // property. So `obj.Prop := r` passes, while `obj.Prop.Field := 1` with a record property is
  // refused: the walk passed a subscript before it arrived here. Conversions and single characters
  // of string properties are refused likewise.
  if (!options_.contains(allow_const) &&
      (passed_conversion_ || (property_record_ && passed_subscript_) || (passed_index_ && property_string_) ||
       node->flags.contains(nf_no_lvalue))) {
    fail(node, error_);
    return false;
  }
  return true;
}

// A variable, routine, constant or label.
bool tassignability_walk::step_load(tnode* node) {
  auto* load = static_cast<tloadnode*>(node);
  tsym* sym = load->symbol;
  switch (sym->sym_kind) {
    case staticvarsym:
    case localvarsym:
    case paravarsym:
    case absolutevarsym: {
      auto* var = static_cast<tabstractvarsym*>(sym);
      // Tested before the constant check, so a running loop counter gets its own message. With
      // `allow_const` the value is not going to be written and the counter passes.
      if (!options_.contains(allow_const) && var->var_options.contains(vo_is_loop_counter)) {
        fail1(node, parser_e_illegal_assignment_loop_variable, var->source_name());
        return false;
      }
      if (var->var_spez == vs_const || var->var_spez == vs_constref || var->var_spez == vs_final)
        return check_const_or_final(node, var);
      return true;
    }
    case procsym:
      if (options_.contains(allow_const)) return true;
      break;
    // A resource string can have its address taken but is no target for a write; other constants
    // fall through to the common message.
    case constsym:
      if (static_cast<tconstsym*>(sym)->const_kind == constresourcestring &&
          options_.contains(allow_address_of))
        return true;
      break;
    case labelsym:
      if (options_.contains(allow_address_of)) return true;
      break;
    default:
      break;
  }
  fail(node, type_e_variable_identifier_expected);
  return false;
}

// A field: the walk goes on with its record unless that is a reference.
bool tassignability_walk::step_subscript(tnode*& node, bool& done) {
  auto* access = static_cast<tsubscriptnode*>(node);
  tfieldvarsym* field = access->fieldsym;
  tnode* record = access->left;
  // Only the outermost field is tested for bit packing, since it alone decides where the written
  // or addressed part begins. A non-ordinal field is given the size 8 as a filler: the size test
  // applies to ordinals only.
  if (!passed_subscript_ && !options_.contains(allow_packed) && record != nullptr &&
      is_bitpacked_record_type(record->resultdef) && field != nullptr) {
    const asizeint size = is_ordinal_type(field->var_def) ? field->packed_bit_size() : 8;
    if (!bit_packed_element_ok(node, field->field_offset, size, field->var_def)) return false;
  }
  if (field != nullptr && field->var_spez == vs_final && !check_const_or_final(node, field)) return false;
  // A selected part that does not fit a register candidate type is reached through memory, so the
  // variable beneath it must lose its register. This is done in silent checks too, and
  // `discard_write_marks` does not take it back.
  if (!passed_subscript_ && !passed_index_ && !is_register_candidate_type(node->resultdef))
    mark_unfit_for_register(node, tregableinfoflags{ra_addr_regable});
  passed_subscript_ = true;
  if (!options_.contains(allow_const) && field != nullptr && field->var_options.contains(vo_is_loop_counter)) {
    fail1(node, parser_e_illegal_assignment_loop_variable, field->source_name());
    return false;
  }
  if (record == nullptr) return false;
  // The field lies in the object the reference points to, so the reference need not be writable: a
  // field of a class passed as a constant parameter can be assigned. The walk ends here with
  // success.
  if (is_implicit_reference_type(record->resultdef) ||
      (record->resultdef != nullptr && record->resultdef->def_kind == classrefdef))
    return true;
  node = record;
  done = false;
  return false;
}

// A type conversion: marked as written, its sizes compared; the walk goes on
// with its operand.
bool tassignability_walk::step_typeconv(tnode*& node, bool& done) {
  auto* conv = static_cast<ttypeconvnode*>(node);
  passed_conversion_ = true;
  if (!(is_jvm_target() && (passed_subscript_ || passed_index_))) {
    // Only conversions that were not yet marked are remembered, so that undoing a failed silent
    // check leaves the marks of earlier walks alone.
    if (!conv->used_as_lvalue) {
      conv->used_as_lvalue = true;
      marked_.push_back(conv);
    }
  }
  tnode* operand = conv->left;
  tdef* from = operand != nullptr ? operand->resultdef : nullptr;
  tdef* to = conv->resultdef != nullptr ? conv->resultdef : conv->targetdef;
  if (is_jvm_target() && from != nullptr && from->def_kind == formaldef) {
    fail(node, type_e_not_possible_typecast_untyped);
    return false;
  }
  // Sizes are not compared where they say nothing: untyped or open-array operands, a pointer
  // viewed as an array, related types, absolute overlays, and conversions the back end deals with
  // itself.
  const bool skip_size = conv->flags.contains(nf_absolute) || conv->back_end_handles_conversion() ||
                         (conv->flags.contains(nf_explicit) && conv->back_end_folds_explicit_conversion()) ||
                         from == nullptr || to == nullptr || from->def_kind == formaldef ||
                         from == void_type || is_open_array_type(from) || is_open_array_type(to) ||
                         (from->def_kind == pointerdef && to->def_kind == arraydef) ||
                         type_derives_from(from, to);
  // A 2-byte operand converted to 4 bytes gives the warning when reporting; 4 bytes converted to 2
  // gives no message, but the variable loses its register. Under `m_tp7` both directions take the
  // second way. Neither case ends the walk.
  if (!skip_size && from->byte_size() != to->byte_size()) {
    if (!current_settings.mode_switches.contains(m_tp7) && to->byte_size() >= from->byte_size()) {
      if (report_)
        emit_message2_at_guarded(node->pos, type_w_typecast_different_size_assignment,
                                 std::to_string(from->byte_size()), std::to_string(to->byte_size()));
    } else {
      mark_unfit_for_register(node, tregableinfoflags{ra_addr_regable});
    }
  }
  // Needed only when the conversion is the whole target. Below a field or an index, the part
  // chosen from the converted value is what gets written.
  if (!passed_subscript_ && !passed_index_ && !conv->is_assignable_reinterpretation()) {
    fail(node, error_);
    return false;
  }
  // The write goes through the pointer, so it does not matter whether the pointer expression
  // itself is writable.
  if (conv->convtype == tc_pointer_2_array && to != nullptr && to->def_kind == arraydef) return true;
  if (operand == nullptr) return false;
  node = operand;
  done = false;
  return false;
}

// A block: the walk goes on with its last statement.
bool tassignability_walk::step_block(tnode*& node, bool& done) {
  // A block marked `nf_no_lvalue` gives a value without storage of its own. It passes as a
  // constant argument, but not where an address is wanted, except for strings in Delphi mode.
  if (node->flags.contains(nf_no_lvalue)) {
    const bool delphi = current_settings.mode_switches.contains(m_delphi);
    if (delphi && options_.contains(allow_address_of) && is_string_type(node->resultdef)) return true;
    if (options_.contains(allow_const) && !options_.contains(allow_address_of)) return true;
    fail(node, error_);
    return false;
  }
  tnode* statement = static_cast<tblocknode*>(node)->left;
  if (statement == nullptr) {
    fail(node, type_e_variable_identifier_expected);
    return false;
  }
  if (statement->nodetype != statementn) report_internal_error(2006110801);
  auto* last = static_cast<tstatementnode*>(statement);
  // Statements are chained through `right`, with the statement itself in `left`. The last one
  // carries the block's value, so it is the one that must be writable.
  while (last->right != nullptr && last->right->nodetype == statementn)
    last = static_cast<tstatementnode*>(last->right);
  if (last->left == nullptr) return false;
  node = last->left;
  done = false;
  return false;
}

// An index: the walk goes on with the array unless that is a dynamic one.
bool tassignability_walk::step_index(tnode*& node, bool& done) {
  auto* index_node = static_cast<tvecnode*>(node);
  tnode* array = index_node->left;
  tnode* index = index_node->right;
  // A range index selects a slice, which only some callers can handle. The message points at the
  // range, not at the whole index expression.
  if (index != nullptr && index->nodetype == rangen && !options_.contains(allow_range_index)) {
    if (report_) emit_message_at_guarded(index->pos, parser_e_illegal_expression);
    return false;
  }
  tdef* type = array != nullptr ? array->resultdef : nullptr;
  if (!passed_index_ && !options_.contains(allow_packed) && type != nullptr && type->def_kind == arraydef) {
    auto* arr = static_cast<tarraydef*>(type);
    if (arr->array_options.contains(ado_IsBitPacked)) {
      const asizeint bits = arr->element_bit_size();
      // The element size also serves as the offset: elements start at multiples of it, so they all
      // start on a byte when it is divisible by 8. Elements of 16 bits pass (offset remainder 0, 2
      // bytes); elements of 4 bits fail.
      if (!bit_packed_element_ok(node, bits, bits, arr->element_def)) return false;
    }
  }
  passed_index_ = true;
  // The elements lie behind the array's reference, so they can be written even when the array
  // variable itself cannot.
  if (is_dynamic_array_type(type)) return true;
  if (array == nullptr) return false;
  node = array;
  done = false;
  return false;
}

// One node of the walk: sets `done` with the result, or moves `node` on.
bool tassignability_walk::step(tnode*& node, bool& done) {
  // Ending is the default; the steps for fields, conversions, blocks and indexes, and the `asn`
  // case, set it back when they move on.
  done = true;
  // Tested before the node type, because a property access can have the form of a field, an index
  // or another node, and must not be judged by that form.
  if (node->flags.contains(nf_isproperty)) return step_property(node);
  const bool delphi = current_settings.mode_switches.contains(m_delphi);
  switch (node->nodetype) {
    case addn:
    case muln:
    case subn:
    case divn:
    case orn:
    case xorn:
    case andn:
    case notn:
      if (delphi && (options_.contains(allow_address_of) || options_.contains(allow_const)) &&
          is_string_type(node->resultdef))
        return true;
      fail(node, type_e_variable_identifier_expected);
      return false;
    case loadn:
      return step_load(node);
    case subscriptn:
      return step_subscript(node, done);
    // The memory behind a pointer is writable however the pointer was obtained, so its operand is
    // not examined.
    case derefn:
      return true;
    case addrn:
    case pointerconstn:
    case niln:
      fail(node, type_e_cant_assign_values_address);
      return false;
    case ordconstn:
    case realconstn:
      fail(node, type_e_variable_identifier_expected);
      return false;
    case typeconvn:
      return step_typeconv(node, done);
    case calln:
      if (delphi && options_.contains(allow_address_of) && is_string_type(node->resultdef)) return true;
      if (options_.contains(allow_const) && !options_.contains(allow_address_of)) return true;
      fail(node, error_);
      return false;
    case blockn:
      return step_block(node, done);
    case vecn:
      return step_index(node, done);
    case stringconstn:
    case setconstn:
    case arrayconstructorn:
    case guidconstn:
      if (options_.contains(allow_const)) return true;
      fail(node, type_e_variable_identifier_expected);
      return false;
    case inlinen: {
      const tinlinenumber number = static_cast<tinlinenode*>(node)->inlinenumber;
      if (number == in_unaligned_x || number == in_aligned_x ||
          (number == in_typeof_x && options_.contains(allow_const)))
        return true;
      fail(node, type_e_variable_identifier_expected);
      return false;
    }
    case asn:
      // The checked cast gives a value, not a variable, so it cannot be the target itself. Under a
      // field or index, as in `(x as T).f`, the walk goes on with the operand.
      if (passed_subscript_ || passed_index_) {
        if (static_cast<tunarynode*>(node)->left == nullptr) break;
        node = static_cast<tunarynode*>(node)->left;
        done = false;
        return false;
      }
      fail(node, error_);
      return false;
    case temprefn: {
      const ttempinfo* info = static_cast<ttemprefnode*>(node)->tempinfo;
      // A read-only temp fails without a message, so a caller that asked for reporting can still
      // get false with nothing reported.
      return info == nullptr || !info->flags.contains(ti_readonly);
    }
    case nothingn: {
      const tprocdef* routine = current_routine();
      if (routine != nullptr && routine->options.contains(df_generic)) return true;
      fail(node, type_e_variable_identifier_expected);
      return false;
    }
    default:
      fail(node, type_e_variable_identifier_expected);
      return false;
  }
  return false;
}

// A failed silent check leaves no conversion marked as written.
void tassignability_walk::discard_write_marks(bool result) {
  // `used_as_lvalue` changes how a conversion is treated, so a trial that ends in false must not
  // leave it behind. After success, or when an error was to be reported, the marks stay.
  if (!report_ && !result)
    for (ttypeconvnode* conv : marked_) conv->used_as_lvalue = false;
  marked_.clear();
}

// The void test looks at the whole expression only. `result` starts as false, and a step that
// finds its operand missing also ends the walk with false.
bool tassignability_walk::run(tnode* expression) {
  if (!options_.contains(allow_void) && expression->resultdef == void_type) {
    fail(expression, error_);
    return false;
  }
  bool result = false;
  tnode* node = expression;
  bool done = false;
  while (node != nullptr && !done) result = step(node, done);
  discard_write_marks(result);
  return result;
}

bool is_untyped(const tnode* expression) {
  return expression->resultdef != nullptr && expression->resultdef->def_kind == formaldef;
}

}  // namespace

// The message for a variable that is read before it is set, by
// (warning, local, managed).
void report_uninitialised_variable(const tfileposinfo& pos, bool warning, bool local, bool managed,
                                   const shortstring& name) {
  // The booleans serve as indexes 0 and 1. A warning for a local, unmanaged variable takes
  // `messages[1][1][0]`, which is `sym_w_local_variable_does_not`.
  static constexpr tmsgnumber messages[2][2][2] = {
      {{sym_h_variable_does_not_seem, sym_h_variable_managed_type_does},
       {sym_h_local_variable_does_not, sym_h_local_variable_managed_type}},
      {{sym_w_variable_does_not_seem, sym_w_variable_managed_type_does},
       {sym_w_local_variable_does_not, sym_w_local_variable_managed_type}}};
  emit_message1_at_guarded(pos, messages[warning][local][managed], name.view());
}

void record_variable_access(tnode* expression, tvarstate access,
                                                                  tvarstateflags flags) {
  // A read that does not need a set value counts as a mere reference. From `vs_declared` the
  // variable then becomes `vs_referred_not_inited`, so a later real read can still be reported.
  if (access == vs_read && !flags.contains(vsf_must_be_valid)) access = vs_referred_not_inited;
  tnode* node = expression;
  while (node != nullptr && node->nodetype >= loadn) {
    switch (node->nodetype) {
      case subscriptn:
        node = static_cast<tsubscriptnode*>(node)->left;
        // Writing a field of a class instance reads the reference and leaves it unchanged, so the
        // access to the variable beneath is a read.
        if (node != nullptr && is_implicit_reference_type(node->resultdef)) access = vs_read;
        break;
      case derefn: {
        tnode* operand = static_cast<tderefnode*>(node)->left;
        // What a pointer points to is not tracked, so the walk normally ends here. The exception
        // is the temp of a `with` statement: the walk goes on with the expression the temp stands
        // for.
        if (operand == nullptr || operand->nodetype != temprefn) return;
        const ttempinfo* info = static_cast<ttemprefnode*>(operand)->tempinfo;
        if (info == nullptr || info->withnode == nullptr) return;
        node = info->withnode;
        break;
      }
      case typeconvn: {
        auto* conv = static_cast<ttypeconvnode*>(node);
        switch (conv->convtype) {
          // These conversions follow the pointer, so it must hold a value even when the result is
          // written. The second group only takes the address of the characters or array, whose
          // contents may still be unset.
          case tc_pchar_2_string:
          case tc_pointer_2_array:
            flags.include(vsf_must_be_valid);
            access = vs_read;
            break;
          case tc_cchar_2_pchar:
          case tc_cstring_2_pchar:
          case tc_array_2_pointer:
            flags.exclude(vsf_must_be_valid);
            break;
          default:
            break;
        }
        node = conv->left;
        break;
      }
      case callparan:
        report_internal_error(200310081);
      case vecn: {
        auto* index = static_cast<tvecnode*>(node);
        // The index is evaluated whether the element is read or written, so it gets a separate
        // walk as a read that needs a set value. The caller's hint flags are not passed on.
        record_variable_access(index->right, vs_read, tvarstateflags{vsf_must_be_valid});
        tdef* type = index->left != nullptr ? index->left->resultdef : nullptr;
        // With an unset static array, `a[i] := x` keeps the access `vs_written` and drops the need
        // for a valid value, so it gives no message. With a dynamic array or managed string the
        // reference has to be read first: the access becomes `vs_read` and the variable must be
        // set.
        if (is_dynamic_array_or_managed_string_type(type)) access = vs_read;
        if (access == vs_read || access == vs_readwritten ||
            (type != nullptr && type->def_kind != arraydef && !is_string_type(type)))
          flags.include(vsf_must_be_valid);
        else if (access == vs_written)
          flags.exclude(vsf_must_be_valid);
        node = index->left;
        break;
      }
      case loadn: {
        auto* load = static_cast<tloadnode*>(node);
        if (is_normal_variable(load->symbol))
          update_variable_state(load, static_cast<tabstractvarsym*>(load->symbol), access, flags);
        // These marks are set for any loaded symbol, tracked or not. `nf_write` wins: a load that
        // already carries it does not get `nf_modify` as well.
        if (access == vs_written)
          load->flags.include(nf_write);
        else if (access == vs_readwritten && !load->flags.contains(nf_write))
          load->flags.include(nf_modify);
        return;
      }
      default:
        return;
    }
  }
}

void mark_unfit_for_register(tnode* expression, tregableinfoflags how) {
  mark_unfit_for_register_walk(expression, how, false);
}

bool valid_for_options(tnode* expression, assignability_options options, bool report) {
  if (expression == nullptr) return false;
  return tassignability_walk(options, report).run(expression);
}

// Neither properties, constants nor bit-packed parts that do not start on a byte are accepted.
bool is_valid_assignment_target(tnode* expression, bool report) {
  return valid_for_options(expression, assignability_options{allow_range_index}, report);
}

bool valid_for_formal_var(tnode* expression, bool report) {
  return valid_for_options(expression, assignability_options{allow_void, allow_range_index}, report);
}

bool valid_for_formal_constref(tnode* expression, bool report) {
  // An untyped expression is accepted without a walk. Unlike `valid_for_options`, this test reads
  // the expression directly, so it must not be nil; the same holds for `valid_for_formal_const`.
  return is_untyped(expression) ||
         valid_for_options(expression, assignability_options{allow_void, allow_range_index}, report);
}

bool valid_for_formal_const(tnode* expression, bool report) {
  return is_untyped(expression) ||
         valid_for_options(expression,
                           assignability_options{allow_property, allow_void, allow_const, allow_range_index}, report);
}

bool valid_for_assignment(tnode* expression, bool report) {
  // A plain assignment can store into part of a byte, so it alone passes `allow_packed`. The loop
  // variable check below leaves that out and refuses such elements.
  return valid_for_options(expression, assignability_options{allow_property, allow_packed}, report);
}

bool valid_for_loop_variable(tnode* expression, bool report) {
  return valid_for_options(expression, assignability_options{allow_property}, report);
}

bool valid_for_address_of(tnode* expression, bool report) {
  return valid_for_options(expression, assignability_options{allow_void, allow_const, allow_address_of}, report);
}

// Only the outermost index is marked: in `a[i][j]` that is the one with `j`. When the path has no
// index, the returned node is the one that ended the walk and nothing is marked.
tnode* mark_left_index_unique(tnode* expression) {
  tnode* node = expression;
  while (node != nullptr) {
    switch (node->nodetype) {
      case subscriptn:
      case derefn:
      case typeconvn:
        node = static_cast<tunarynode*>(node)->left;
        break;
      case vecn:
        node->flags.include(nf_callunique);
        return node;
      default:
        return node;
    }
  }
  return node;
}

void check_nested_procvar_assignment(tprocdef* routine, tdef* target) {
  // In this mode procedural variables can hold nested routines, so there is nothing to refuse.
  if (current_settings.mode_switches.contains(m_nested_procvars)) return;
  if (routine == nullptr || target == nullptr || target->def_kind != procvardef) return;
  if (is_nested_routine_type(routine)) emit_message_guarded(type_e_cant_assign_local_procedure);
}

namespace {

bool is_sized_number_type(tdef* def) {
  return def != nullptr && !is_boolean_type(def) && (is_ordinal_type(def) || is_float_type(def));
}

bool is_extended_float(tdef* def) {
  if (def->def_kind != floatdef) return false;
  const tfloattype kind = static_cast<tfloatdef*>(def)->float_kind;
  return kind == s80real || kind == sc80real;
}

}  // namespace

// Ordinal, enumeration and floating-point values only; constants are
// range-checked where they are converted.
void check_size_reducing_conversion(const tfileposinfo& pos, tnode* expression, tdef* target) {
  if (expression == nullptr || !current_settings.local_switches.contains(cs_check_ordinal_size)) return;
  tdef* source = expression->resultdef;
  if (!is_sized_number_type(source) || !is_sized_number_type(target)) return;
  // A literal such as 5 has a wide type of its own but may well fit the target, so judging it by
  // its type would give needless messages.
  if (node_is_real_constant(expression) || expression->nodetype == ordconstn) return;
  // An 8-byte integer stored into 4 bytes is smaller. A signed 4-byte integer stored into an
  // unsigned one has the same size but is out of range. Where a floating-point type takes part
  // only the size counts, and two extended kinds of different size are not seen as a loss.
  const bool smaller = target->byte_size() < source->byte_size() && !(is_extended_float(target) && is_extended_float(source));
  const bool out_of_range = !is_float_type(source) && !is_float_type(target) && !range_fits_within(source, target);
  if (!smaller && !out_of_range) return;
  emit_message_at(pos, current_settings.local_switches.contains(cs_check_range) ? type_w_type_size_mismatch_possible
                                                                                  : type_h_type_size_mismatch_possible);
}

namespace {

// Every field that is part of each value (class-level fields are not)
// must have a default value of its own.
bool record_fields_support_default(tabstractrecorddef* record) {
  TSymtable* fields = record->member_table;
  if (fields == nullptr || fields->symbols == nullptr) return true;
  for (std::int32_t i = 0; i < fields->symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(fields->symbols->item_at(i));
    // Methods, constants and static fields share the member table but take no room in a value, so
    // they are passed over.
    if (sym->sym_kind != fieldvarsym || sym->options.contains(sp_static)) continue;
    // Calls back into `type_supports_default`. The recursion ends because a record cannot contain
    // itself by value, and dynamic arrays, pointers and class references are answered without
    // looking inside.
    if (!type_supports_default(static_cast<tfieldvarsym*>(sym)->var_def)) return false;
  }
  return true;
}

}  // namespace

bool type_supports_default(tdef* type) {
  if (type == nullptr) return false;
  switch (type->def_kind) {
    case abstractdef:
    case filedef:
    case formaldef:
      return false;
    case arraydef:
      // A static array of files has no default because its elements have none. A dynamic array of
      // files does: its default is the empty array, whatever the element type.
      return is_dynamic_array_type(type) || type_supports_default(static_cast<tarraydef*>(type)->element_def);
    case objectdef:
      // References default to nil. Of the remaining object types only the old kind can have a
      // default, and then only when its fields do.
      if (is_reference_kind_object_or_dispinterface_type(type)) return true;
      return is_old_object_type(type) && record_fields_support_default(static_cast<tabstractrecorddef*>(type));
    case recorddef:
      return record_fields_support_default(static_cast<tabstractrecorddef*>(type));
    default:
      return true;
  }
}

bool routine_of_procvar_conversion(tnode* node, tprocdef*& routine) {
  if (node == nullptr) return false;
  // In these modes a routine can reach its target as an untyped pointer, with that conversion
  // wrapped round the one to a procedural variable. One such layer is removed first.
  if ((current_settings.mode_switches.contains(m_tp_procvar) ||
       current_settings.mode_switches.contains(m_mac_procvar)) &&
      node->nodetype == typeconvn && node->resultdef == void_pointer_type)
    node = static_cast<ttypeconvnode*>(node)->left;
  if (node == nullptr || node->nodetype != typeconvn) return false;
  auto* conv = static_cast<ttypeconvnode*>(node);
  // `routine` is written only on success; on false the caller's value is unchanged.
  if (conv->convtype != tc_proc_2_procvar || conv->left == nullptr || conv->left->resultdef == nullptr ||
      conv->left->resultdef->def_kind != procdef)
    return false;
  routine = static_cast<tprocdef*>(conv->left->resultdef);
  return true;
}

bool routine_of_result_variable(tnode* node, tprocdef*& routine) {
  if (node == nullptr) return false;
  // A conversion that keeps the very same type changes nothing and is looked through, one level
  // deep.
  if (node->nodetype == typeconvn) {
    tnode* operand = static_cast<ttypeconvnode*>(node)->left;
    if (operand != nullptr && operand->resultdef == node->resultdef) node = operand;
  }
  if (node->nodetype != loadn) return false;
  tsym* sym = static_cast<tloadnode*>(node)->symbol;
  if (sym->sym_kind != localvarsym && sym->sym_kind != paravarsym && sym->sym_kind != absolutevarsym) return false;
  auto* var = static_cast<tabstractvarsym*>(sym);
  // A result can be reached through the function's own name or through the `Result` alias. Only
  // the first is accepted here, so `vo_is_result` rules a variable out.
  if (!var->var_options.contains(vo_is_funcret) || var->var_options.contains(vo_is_result)) return false;
  if (var->owner == nullptr || var->owner->owning_def == nullptr) return false;
  // The routine is the one whose table holds the variable. In a nested routine that can be the
  // enclosing function, not the routine being compiled.
  auto* def = static_cast<tdef*>(var->owner->owning_def);
  if (def->def_kind != procdef) return false;
  routine = static_cast<tprocdef*>(def);
  return true;
}

}  // namespace qxc
