// The argument node of calls: its chain, storage, copies and dumps, and the
// type check, parameter binding and first pass that the call runs over it.
#include "codegen/paramgr.h"
#include "codegen/procinfo.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/rtlprocess.h"
#include "driver/systems.h"
#include "nodes/compinnr.h"
#include "nodes/htypechk.h"
#include "nodes/nadd.h"
#include "nodes/nbas.h"
#include "nodes/ncal.h"
#include "nodes/ncnv.h"
#include "nodes/ncon.h"
#include "nodes/nflw.h"
#include "nodes/ngenutil.h"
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

#include <vector>

namespace qxc {

namespace {

tabstractprocdef* called_routine() { return current_call_node != nullptr ? current_call_node->proc : nullptr; }

tproccalloption called_convention() {
  tabstractprocdef* routine = called_routine();
  return routine != nullptr ? routine->calling_convention : pocall_none;
}

bool is_aarch64_caller_copy_target() {
  return target_system.system == system_aarch64_ios || target_system.system == system_aarch64_linux ||
         target_system.system == system_aarch64_darwin;
}

bool is_formal(const tdef* def) { return def != nullptr && def->def_kind == formaldef; }
bool is_procvar(const tdef* def) { return def != nullptr && def->def_kind == procvardef; }
bool is_set(const tdef* def) { return def != nullptr && def->def_kind == setdef; }
bool is_array(const tdef* def) { return def != nullptr && def->def_kind == arraydef; }

bool is_open_shortstring(tdef* def) {
  return is_shortstring_type(def) && (def == openshortstring_type || static_cast<tstringdef*>(def)->max_length == 0);
}

asizeint shortstring_length(tdef* def) { return static_cast<tstringdef*>(def)->max_length; }

bool is_reference_varspez(tvarspez spez) { return spez == vs_var || spez == vs_out || spez == vs_constref; }

// An open array whose element type needs finalisation when the array is
// an `out` argument.
bool is_managed_open_array(tdef* def) {
  return is_open_array_type(def) && static_cast<tarraydef*>(def)->element_def != nullptr &&
         static_cast<tarraydef*>(def)->element_def->needs_managed_init();
}

// Every element of the constructor is a set element: an ordinal or
// enumeration value below 256 or a character.
bool elements_fit_set(tnode* constructor) {
  if (constructor->nodetype != arrayconstructorn) return false;
  return array_constructor_fits_set(static_cast<tarrayconstructornode*>(constructor));
}

// Whether a call node below stops the walk: its routine takes an open array,
// an array of const or a parameter with a part in memory.  A temp's initial
// value runs where the temp is first referenced, so a reference counts with
// the calls of that value; `arg` is the list of temps whose values are being
// looked at (the value's own assignment refers to its temp).
foreachnoderesult is_stack_argument_call_node(tnode*& node, void* arg) {
  if (node->nodetype == temprefn) {
    ttempinfo* info = static_cast<ttemprefnode*>(node)->tempinfo;
    if (info == nullptr || info->tempinitcode == nullptr) return fen_false;
    auto* seen = static_cast<std::vector<const ttempinfo*>*>(arg);
    for (const ttempinfo* other : *seen)
      if (other == info) return fen_false;
    seen->push_back(info);
    const bool found = walk_node_tree(pm_postprocess, info->tempinitcode, is_stack_argument_call_node, arg);
    seen->pop_back();
    return found ? fen_norecurse_true : fen_false;
  }
  if (node->nodetype != calln) return fen_false;
  tabstractprocdef* routine = static_cast<tcallnode*>(node)->proc;
  if (routine == nullptr) return fen_false;
  routine->ensure_parameter_locations(callerside);
  if (routine->parameters == nullptr) return fen_false;
  for (std::int32_t i = 0; i < routine->parameters->item_count(); ++i) {
    auto* para = static_cast<tparavarsym*>(routine->parameters->item_at(i));
    if (is_open_array_type(para->var_def) || is_array_of_const_type(para->var_def)) return fen_norecurse_true;
    for (TCGParaLocation* part = para->caller_loc->first_part; part != nullptr; part = part->next)
      if (part->loc == LOC_REFERENCE) return fen_norecurse_true;
  }
  return fen_false;
}

tnode* skip_conversions(tnode* node) {
  while (node != nullptr && node->nodetype == typeconvn) node = static_cast<tunarynode*>(node)->left;
  return node;
}

// A labelled part of an argument's dump, left out when absent.
void dump_labelled_statements(std::string& text, const char* label, const tnode* statements) {
  if (statements == nullptr) return;
  text += dump_indent;
  text += label;
  dump_indent_more();
  statements->dump_tree(text);
  dump_indent_less();
  text += dump_indent;
  text += ")\n";
}

tnode* ordinal(std::int64_t value, tdef* type) {
  return ordconstnode_class->create_ordinal_constant(constexprint_from_int64(value), type, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, storage, copies, comparison and dumps.

tcallparanode::tcallparanode(tnode* value, tnode* next)
    : ttertiarynode(callparan, value, next, nullptr) {
  if (value == nullptr) report_internal_error(200305091);
  value->pos = pos;
  // A pointer converted to a signed integer as an argument is not compared,
  // so the warning about such comparisons does not apply.
  if (value->is_a(ttypeconvnode::static_class())) static_cast<ttypeconvnode*>(value)->warn_pointer_to_signed = false;
}

tcallparanode::tcallparanode(tnode_empty_tag e) : ttertiarynode(e) {}

tcallparanode::~tcallparanode() {
  delete parainit;
  delete fparacopyback;
}

void tcallparanode::load_from_unit_file(tnodetype t, Tcompilerqxufile& file) {
  ttertiarynode::load_from_unit_file(t, file);
  file.read_small_set(argument_flags);
  parainit = read_node(file);
  fparacopyback = read_node(file);
}

void tcallparanode::write_to_unit_file(Tcompilerqxufile& file) {
  ttertiarynode::write_to_unit_file(file);
  file.write_small_set(argument_flags);
  write_node(file, parainit);
  write_node(file, fparacopyback);
}

void tcallparanode::build_deref_data() {
  ttertiarynode::build_deref_data();
  if (parainit != nullptr) parainit->build_deref_data();
  if (fparacopyback != nullptr) fparacopyback->build_deref_data();
}

void tcallparanode::resolve_deref_data() {
  ttertiarynode::resolve_deref_data();
  if (parainit != nullptr) parainit->resolve_deref_data();
  if (fparacopyback != nullptr) fparacopyback->resolve_deref_data();
}

tnode* tcallparanode::first_pass() { report_internal_error(200709252); }

tnode* tcallparanode::check_types() { report_internal_error(200709251); }

bool tcallparanode::compare_contents(const tnode* other) const {
  auto* o = static_cast<const tcallparanode*>(other);
  return ttertiarynode::compare_contents(other) && node_trees_equal(parainit, o->parainit) &&
         node_trees_equal(fparacopyback, o->fparacopyback) && argument_flags == o->argument_flags;
}

// The block before the argument is copied first: the value refers to the
// temps it creates (a copy of an array or record passed by value), and a
// reference copied before its temp's creation would keep the original temp.
// A copy of an ordered chain (a for loop's bounds, the branch of a case
// whose selector is constant) keeps what the ordering found: without it
// the code generator builds a stack argument in its slot before a later
// argument's call has written its own arguments there.
tnode* tcallparanode::copy_node() const {
  tnode* init = parainit != nullptr ? copy_node_tree(parainit) : nullptr;
  auto* n = static_cast<tcallparanode*>(ttertiarynode::copy_node());
  n->argument_flags = argument_flags;
  n->contains_stack_argument_call = contains_stack_argument_call;
  n->followed_by_stack_argument_call = followed_by_stack_argument_call;
  n->parameter_symbol = parameter_symbol;
  n->parainit = init;
  if (fparacopyback != nullptr) n->fparacopyback = copy_node_tree(fparacopyback);
  return n;
}

// The rest of the chain follows at the same depth, so that a long argument
// list does not indent further with every argument.
void tcallparanode::dump_tree(std::string& text) const {
  for (const tcallparanode* para = this; para != nullptr; para = next_argument(para)) {
    text += dump_indent;
    text += '(';
    para->dump_header(text);
    text += '\n';
    dump_indent_more();
    dump_labelled_statements(text, "(parainit =\n", para->parainit);
    dump_labelled_statements(text, "(fparacopyback =\n", para->fparacopyback);
    dump_child_or_nil(text, para->left);
    text += '\n';
    dump_indent_less();
    text += dump_indent;
    text += ")\n";
  }
}

void tcallparanode::pass_argument_code() { run_time_error(rte_abstract_method); }

void reverse_argument_chain(tnode*& slot) {
  tnode* reversed = nullptr;
  tnode* rest = slot;
  while (rest != nullptr) {
    auto* para = static_cast<tcallparanode*>(rest);
    rest = para->right;
    para->right = reversed;
    reversed = para;
  }
  slot = reversed;
}

// ---------------------------------------------------------------------------
// Type check of a chain: the first argument written is checked first.

void tcallparanode::check_argument_chain() {
  // Walked iteratively from the first argument written back to the head,
  // so that a long argument list does not deepen the stack.
  TKZList order;
  for (tcallparanode* para = this; para != nullptr; para = next_argument(para)) order.append(para);
  for (std::int32_t i = order.count - 1; i >= 0; --i) {
    auto* para = static_cast<tcallparanode*>(order.item_at(i));
    if (para->parainit != nullptr) check_types_in_place(para->parainit);
    check_types_in_place(para->left);
    if (para->third != nullptr) check_types_in_place(para->third);
    if (para->fparacopyback != nullptr) check_types_in_place(para->fparacopyback);
    para->resultdef = error_already_reported ? error_definition : para->left->resultdef;
  }
}

// ---------------------------------------------------------------------------
// Binding of the arguments to the types of their parameters.

namespace {

// Routine values among the arguments: a function's result variable passed
// for a procedure type in mode macpas is the function, a procedure
// variable where no procedure type is wanted is called (the argument takes
// the call's type), and a procedure type that a conversion hides in mode
// macpas is taken out of it.
void argument_routine_values(tcallparanode* para, tdef* t, tparavarsym* p, const tmodeswitches& modes) {
  tnode*& v = para->left;
  if (modes.contains(m_mac) && is_procvar(t)) {
    tprocdef* routine = nullptr;
    if (routine_of_result_variable(v, routine)) {
      tnode* load = loadnode_class->create_load_of_routine(routine->routine_symbol, routine, routine->routine_symbol->owner);
      delete v;
      v = load;
      check_types_in_place(v);
    }
  }

  if (!p->var_options.contains(vo_is_parentfp) && is_procvar(v->resultdef) && !is_formal(t) && !is_procvar(t) &&
      convert_procvar_to_call(v, false))
    para->resultdef = v->resultdef;

  if (modes.contains(m_mac_procvar) && is_procvar(t) && v->nodetype == typeconvn &&
      v->resultdef == void_pointer_type) {
    auto* outer = static_cast<ttypeconvnode*>(v);
    if (outer->left != nullptr && outer->left->nodetype == typeconvn &&
        static_cast<ttypeconvnode*>(outer->left)->convtype == tc_proc_2_procvar) {
      tnode* inner = outer->left;
      outer->left = nullptr;
      delete v;
      v = inner;
    }
  }

  convert_to_nested_procvar(v, t);
}

// An array constructor passed for a set or an untyped parameter becomes a
// set; one passed for an array takes the element type of the parameter.
void argument_array_constructor(tnode*& v, tdef* t) {
  if (v->nodetype == arrayconstructorn) {
    if (is_set(t))
      wrap_in_type_conversion(v, t);
    else if (is_formal(t) && elements_fit_set(v))
      convert_array_constructor_to_set(v);
  }

  if (is_array(v->resultdef) && static_cast<tarraydef*>(v->resultdef)->array_options.contains(ado_IsConstructor)) {
    if (v->nodetype != arrayconstructorn) report_internal_error(200504041);
    // The elements of an array of const keep their own types: each becomes
    // a tagged element when the constructor is checked again.
    if (is_array_of_const_type(t))
      v->flags.include(nf_forcevaria);
    else
      v->flags.include(nf_novariaallowed);
    if (is_array(t) && !is_array_of_const_type(t))
      force_array_constructor_type(v, static_cast<tarraydef*>(t)->element_def);
  }
}

// A value short string longer than its parameter is copied into a temp of
// the parameter's type.  Decided on the value as converted: a string
// literal is a character array until the conversion makes it a short
// string of its own length, which may exceed the parameter's.
void argument_short_string_copy(tnode*& v, tdef* t, tparavarsym* p, tproccalloption convention) {
  if (is_shortstring_type(v->resultdef) && is_shortstring_type(t) && p->var_spez == vs_value &&
      !paramanager->passes_by_address(vs_value, t, convention)) {
    const asizeint target_length = shortstring_length(t);
    bool copy;
    if (is_open_shortstring(v->resultdef))
      copy = target_length < 255;
    else if (v->nodetype != stringconstn)
      copy = target_length < shortstring_length(v->resultdef);
    else
      copy = target_length < static_cast<tstringconstnode*>(v)->len;
    if (copy) {
      tstatementnode* cursor = nullptr;
      tblocknode* block = create_internal_block(cursor);
      ttempcreatenode* temp = tempcreatenode_class->create_temp(t, t->byte_size(), tt_persistent, true);
      chain_statement(cursor, temp);
      chain_statement(cursor, assignmentnode_class->create_assignment(temprefnode_class->create_temp_ref(temp), v));
      chain_statement(cursor, tempdeletenode_class->create_release_to_normal(temp));
      chain_statement(cursor, temprefnode_class->create_temp_ref(temp));
      v = block;
      check_types_in_place(v);
    }
  }
}

// Untyped and universal parameters take the argument as it is, after a
// procedure call without a value is made a routine value in the modes that
// allow it; an untyped or variable parameter needs an argument it may
// take.
void argument_untyped_or_variable(tnode*& v, tdef* t, tparavarsym* p, const tmodeswitches& modes) {
  const bool procvar_reload = modes.contains(m_tp_procvar) || modes.contains(m_mac_procvar);
  auto reload_void_call = [&] {
    if (procvar_reload && v->nodetype == calln && is_void_type(v->resultdef)) {
      call_to_routine_load(v);
      tnode* routine = v;
      v = typeconvnode_class->create_proc_to_procvar(routine);
      check_types_in_place(v);
    }
  };

  if (p->univ_para) {
    reload_void_call();
    wrap_in_internal_type_conversion(v, t);
  }

  if (is_formal(t)) {
    reload_void_call();
    switch (p->var_spez) {
      case vs_const:
        // A call of a procedure has no value to pass.
        if ((v->nodetype == calln && is_void_type(v->resultdef)) || !valid_for_formal_const(v, true)) {
          emit_message_at_guarded(v->pos, parser_e_illegal_parameter_list);
        } else if (is_jvm_target() && (is_ordinal_type(v->resultdef) || v->resultdef->def_kind == floatdef)) {
          tnode* value = v;
          v = inlinenode_class->create_intrinsic(in_box_x, false, callparanode_class->create_para(value, nullptr));
          check_types_in_place(v);
        }
        break;
      case vs_var:
      case vs_out:
        if (!valid_for_formal_var(v, true)) emit_message_at_guarded(v->pos, parser_e_illegal_parameter_list);
        break;
      case vs_constref:
        if (!valid_for_formal_constref(v, true)) emit_message_at_guarded(v->pos, parser_e_illegal_parameter_list);
        break;
      default:
        break;
    }
  } else if (p->var_spez == vs_var || p->var_spez == vs_out) {
    is_valid_assignment_target(v, true);
  }

  if (is_reference_varspez(p->var_spez)) mark_left_index_unique(v);
}

// How the call uses the argument, for the variable-state checks and the
// register allocation: a reference parameter's argument has its address
// taken (only not for the compiler's own helpers).
void argument_record_use(tnode* v, tparavarsym* p) {
  switch (p->var_spez) {
    case vs_var:
    case vs_constref:
      record_variable_access(v, vs_readwritten, tvarstateflags{vsf_must_be_valid, vsf_use_hints});
      break;
    case vs_out:
      record_variable_access(v, vs_written, tvarstateflags{});
      record_variable_access(v, vs_readwritten, tvarstateflags{});
      break;
    default:
      record_variable_access(v, vs_read, tvarstateflags{vsf_must_be_valid});
      break;
  }
  if (is_reference_varspez(p->var_spez)) {
    tabstractprocdef* routine = called_routine();
    if (routine != nullptr && routine->routine_options.contains(po_compilerproc))
      mark_unfit_for_register(v, tregableinfoflags{ra_addr_regable});
    else
      mark_unfit_for_register(v, tregableinfoflags{ra_addr_regable, ra_addr_taken});
  }
}

}  // namespace

void tcallparanode::insert_argument_conversions() {
  for (tcallparanode* para = this; para != nullptr; para = next_argument(para)) {
    tparavarsym* p = para->parameter_symbol;
    if (p == nullptr) report_internal_error(2026122705);
    tdef* t = p->var_def;
    tnode*& v = para->left;

    if (v->resultdef == nullptr) check_types_in_place(v);
    if (v->nodetype == nothingn) continue;

    const tmodeswitches& modes = current_settings.mode_switches;
    argument_routine_values(para, t, p, modes);

    if (para->argument_flags.contains(cpf_varargs_para)) {
      record_variable_access(v, vs_read, tvarstateflags{vsf_must_be_valid});
      insert_varargs_conversion(v, true);
      para->resultdef = v->resultdef;
      p->assign_type(v->resultdef);
      continue;
    }

    if (p->var_options.contains(vo_is_hidden_para)) {
      record_variable_access(v, vs_read, tvarstateflags{vsf_must_be_valid});
      para->resultdef = v->resultdef;
      continue;
    }

    argument_array_constructor(v, t);

    // A local routine's procedure type cannot reach a procedure variable
    // unless nested procedure variables are allowed.
    if (is_procvar(v->resultdef) && is_procvar(t) && !modes.contains(m_nested_procvars) &&
        is_nested_routine_type(v->resultdef))
      emit_message_guarded(type_e_cant_assign_local_procedure);

    const bool both_shortstrings = is_shortstring_type(v->resultdef) && is_shortstring_type(t);
    if (!both_shortstrings && !is_formal(t) && !p->univ_para) {
      if (paramanager->has_hidden_high_parameter_forwarded(p->var_spez, t, called_convention())) {
        tdef* own_type = v->resultdef;
        wrap_in_type_conversion(v, t);
        v->resultdef = own_type;
      } else {
        check_size_reducing_conversion(v->pos, v, t);
        wrap_in_type_conversion(v, t);
      }
      if (error_already_reported) return;
    }

    argument_short_string_copy(v, t, p, called_convention());

    if (both_shortstrings && current_settings.local_switches.contains(cs_strict_var_strings) &&
        is_reference_varspez(p->var_spez) && !is_open_shortstring(t) && !types_are_equal(v->resultdef, t))
      emit_message_at_guarded(v->pos, type_e_string_types_match_exactly);

    argument_untyped_or_variable(v, t, p, modes);

    argument_record_use(v, p);
    para->resultdef = t;
  }
}

// ---------------------------------------------------------------------------
// First pass of a chain: the first argument written is handled first.

void tcallparanode::first_pass_argument_chain() {
  TKZList order;
  for (tcallparanode* para = this; para != nullptr; para = next_argument(para)) order.append(para);
  for (std::int32_t i = order.count - 1; i >= 0; --i) {
    auto* para = static_cast<tcallparanode*>(order.item_at(i));
    if (para->left->resultdef == nullptr) para->check_argument_chain();
    tparavarsym* p = para->parameter_symbol;
    tdef* t = p != nullptr ? p->var_def : para->resultdef;
    const bool hidden_value = para->left->nodetype == nothingn;
    if (p != nullptr && is_reference_varspez(p->var_spez) && !hidden_value)
      para->finalize_out_argument(para->left->resultdef);

    if (current_call_node != nullptr && is_aarch64_caller_copy_target() && p != nullptr &&
        (p->var_spez == vs_value || para->argument_flags.contains(cpf_varargs_para)) && !hidden_value &&
        !p->var_options.contains(vo_has_local_copy) &&
        ((!is_open_array_type(t) && !is_array_of_const_type(t)) || !c_like_conventions.contains(called_convention())) &&
        paramanager->passes_by_address(vs_value, t, called_convention()))
      para->make_caller_copy();

    if (p != nullptr && p->var_spez == vs_out && current_settings.module_switches.contains(cs_create_pic) &&
        (is_managed_non_string_type(para->left->resultdef) || is_managed_open_array(para->resultdef)) &&
        !is_jvm_target() && current_procinfo != nullptr)
      current_procinfo->flags.include(pi_needs_got);

    if (para->parainit != nullptr) first_pass_in_place(para->parainit);
    first_pass_in_place(para->left);
    if (para->fparacopyback != nullptr) first_pass_in_place(para->fparacopyback);
    if (para->third != nullptr) first_pass_in_place(para->third);
    para->expectloc = para->left->expectloc;
  }
}

// ---------------------------------------------------------------------------
// The old value of a managed `out` argument is finalised before the call.

void tcallparanode::finalize_out_argument(tdef* value_type) {
  tparavarsym* p = parameter_symbol;
  if (p == nullptr || p->var_spez != vs_out || value_type == nullptr || !value_type->needs_managed_init()) return;
  if (is_open_array_type(resultdef) && !is_managed_open_array(resultdef)) return;
  if (is_jvm_target()) return;
  if (current_call_node == nullptr) report_internal_error(2026122702);

  if (is_open_array_type(p->var_def) && is_dynamic_array_type(value_type)) {
    left->resultdef = resultdef;
    value_type = resultdef;
  }
  ttempcreatenode* temp = tempcreatenode_class->create_temp(tpointerdef::shared_pointer_to(value_type),
                                                            void_pointer_type->byte_size(), tt_persistent, true);
  current_call_node->append_to_init_block(temp);
  current_call_node->append_to_init_block(assignmentnode_class->create_internal_assignment(
      temprefnode_class->create_temp_ref(temp), addrnode_class->create_address_of(left)));
  left = nullptr;

  tnode* finalisation;
  if (is_managed_open_array(resultdef)) {
    tdef* element = static_cast<tarraydef*>(resultdef)->element_def;
    tnode* count = addnode_class->create_binary_operator(addn, copy_node_tree(third), ordinal(1, ptr_sint_type));
    tnode* arguments = callparanode_class->create_para(
        count,
        callparanode_class->create_para(
            addrnode_class->create_internal_address_of(rttinode_class->create_rtti(element, initrtti, rdt_normal)),
            callparanode_class->create_para(
                addrnode_class->create_address_of(derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp))),
                nullptr)));
    finalisation = callnode_class->create_helper_call("kzr_finalize_array", arguments);
  } else {
    finalisation = nodeutils_class->make_finalize_node(derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp)));
  }
  current_call_node->append_to_init_block(finalisation);

  left = derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp));
  first_pass_in_place(left);
  current_call_node->append_to_cleanup_block(tempdeletenode_class->create_temp_delete(temp));
}

// ---------------------------------------------------------------------------
// The copy that the caller makes of a value passed by address.

void tcallparanode::make_caller_copy() {
  // A constructor, also under the conversion that binds it to an open
  // array, is built afresh for the call.
  if (parainit != nullptr || skip_conversions(left)->nodetype == arrayconstructorn) return;
  if (current_call_node == nullptr) report_internal_error(2026122703);
  tdef* t = parameter_symbol != nullptr ? parameter_symbol->var_def : resultdef;
  tdef* value_type = left->resultdef;

  tstatementnode* init_cursor = nullptr;
  tblocknode* init = create_internal_block(init_cursor);
  parainit = init;
  tstatementnode* cleanup_cursor = nullptr;
  tblocknode* cleanup = create_internal_block(cleanup_cursor);
  ttempcreatenode* temp;

  if (is_open_array_type(t) || is_array_of_const_type(t) || is_dynamic_array_type(value_type)) {
    temp = tempcreatenode_class->create_temp(void_pointer_type, void_pointer_type->byte_size(), tt_persistent, true);
    tnode* source;
    tnode* size;
    if (!is_dynamic_array_type(value_type)) {
      source = copy_node_tree(left);
      size = inlinenode_class->create_intrinsic(in_sizeof_x, false,
                                                callparanode_class->create_para(copy_node_tree(left), nullptr));
    } else {
      ttempcreatenode* address =
          tempcreatenode_class->create_temp(void_pointer_type, void_pointer_type->byte_size(), tt_persistent, true);
      chain_statement(init_cursor, address);
      left->resultdef = t;
      chain_statement(init_cursor, assignmentnode_class->create_internal_assignment(
                                       temprefnode_class->create_temp_ref(address),
                                       addrnode_class->create_internal_address_of(copy_node_tree(left))));
      left->resultdef = value_type;
      chain_statement(cleanup_cursor, tempdeletenode_class->create_temp_delete(address));
      auto as_value = [&] {
        return typeconvnode_class->create_internal_conversion(temprefnode_class->create_temp_ref(address), value_type);
      };
      source = vecnode_class->create_index(as_value(), ordinal(0, ptr_sint_type));
      tdef* element = static_cast<tarraydef*>(value_type)->element_def;
      size = addnode_class->create_binary_operator(
          muln, inlinenode_class->create_intrinsic(in_length_x, false, callparanode_class->create_para(as_value(), nullptr)),
          ordinal(element->byte_size(), ptr_sint_type));
    }
    chain_statement(init_cursor, temp);
    chain_statement(init_cursor, assignmentnode_class->create_internal_assignment(
                                     temprefnode_class->create_temp_ref(temp),
                                     callnode_class->create_helper_call(
                                         "kzr_getmem", callparanode_class->create_para(copy_node_tree(size), nullptr))));
    tnode* move_arguments = callparanode_class->create_para(
        copy_node_tree(size),
        callparanode_class->create_para(derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp)),
                                        callparanode_class->create_para(source, nullptr)));
    chain_statement(init_cursor,
                    ifnode_class->create_internal_if(
                        addnode_class->create_binary_operator(unequaln, size, ordinal(0, ptr_sint_type)),
                        callnode_class->create_helper_call("MOVE", move_arguments), nullptr));
    chain_statement(cleanup_cursor, callnode_class->create_helper_call(
                                        "kzr_freemem", callparanode_class->create_para(
                                                           temprefnode_class->create_temp_ref(temp), nullptr)));
    delete left;
    left = typeconvnode_class->create_internal_conversion(
        derefnode_class->create_deref(temprefnode_class->create_temp_ref(temp)), value_type);
  } else if (is_shortstring_type(t)) {
    temp = tempcreatenode_class->create_temp(t, t->byte_size(), tt_persistent, false);
    chain_statement(init_cursor, temp);
    chain_statement(init_cursor,
                    assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(temp), left));
    left = temprefnode_class->create_temp_ref(temp);
  } else if (t->def_kind == variantdef) {
    ttypesym* vardata_symbol = find_system_type_symbol("TVARDATA");
    tdef* vardata = vardata_symbol->type_def;
    temp = tempcreatenode_class->create_temp(vardata, vardata->byte_size(), tt_persistent, false);
    chain_statement(init_cursor, temp);
    tnode* arguments = callparanode_class->create_para(
        typeconvnode_class->create_explicit_conversion(temprefnode_class->create_temp_ref(temp), vardata),
        callparanode_class->create_para(typeconvnode_class->create_explicit_conversion(left, vardata), nullptr));
    chain_statement(init_cursor, callnode_class->create_helper_call("kzr_variant_copy_overwrite", arguments));
    left = typeconvnode_class->create_explicit_conversion(temprefnode_class->create_temp_ref(temp), t);
  } else if (value_type->needs_managed_init()) {
    // A plain byte copy: the copy holds no reference of its own.
    tdef* bytes = tarraydef::shared_array_of(byte_type, value_type->byte_size());
    temp = tempcreatenode_class->create_temp(bytes, bytes->byte_size(), tt_persistent, false);
    chain_statement(init_cursor, temp);
    chain_statement(init_cursor, assignmentnode_class->create_internal_assignment(
                                     temprefnode_class->create_temp_ref(temp),
                                     typeconvnode_class->create_internal_conversion(left, bytes)));
    left = typeconvnode_class->create_explicit_conversion(temprefnode_class->create_temp_ref(temp), value_type);
  } else {
    temp = tempcreatenode_class->create_temp(value_type, value_type->byte_size(), tt_persistent, false);
    chain_statement(init_cursor, temp);
    chain_statement(init_cursor,
                    assignmentnode_class->create_internal_assignment(temprefnode_class->create_temp_ref(temp), left));
    left = temprefnode_class->create_temp_ref(temp);
  }
  chain_statement(cleanup_cursor, tempdeletenode_class->create_temp_delete(temp));
  current_call_node->append_to_cleanup_block(cleanup);
  first_pass_in_place(parainit);
  first_pass_in_place(left);
}

// ---------------------------------------------------------------------------
// Tests on argument values for ordering and inlining.

bool tcallparanode::find_stack_argument_call() {
  std::vector<const ttempinfo*> seen;
  return walk_node_tree(pm_postprocess, left, is_stack_argument_call_node, &seen);
}

void tcallparanode::cache_stack_argument_call() { contains_stack_argument_call = find_stack_argument_call(); }

// Unsafe: a conversion that drops management from a managed operand, or a
// dereference of a constant address.
bool tcallparanode::is_safe_inline_argument() {
  tnode* node = left;
  while (node != nullptr && node->nodetype == typeconvn) {
    tnode* operand = static_cast<tunarynode*>(node)->left;
    if (node->resultdef != nullptr && !node->resultdef->needs_managed_init() && operand != nullptr &&
        operand->resultdef != nullptr && operand->resultdef->needs_managed_init())
      return false;
    node = operand;
  }
  if (node != nullptr && node->nodetype == derefn) {
    tnode* below = skip_conversions(static_cast<tunarynode*>(node)->left);
    if (below != nullptr && (below->nodetype == pointerconstn || below->nodetype == niln)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The class record.

namespace {

tnode* bare_para() { return new tcallparanode(tnode_empty); }

tnode* load_para(tnodetype nodetype, Tcompilerqxufile& file) {
  return finish_loading_node(new tcallparanode(tnode_empty), nodetype, file);
}

tcallparanode* new_para(tnode* value, tnode* next) { return new tcallparanode(value, next); }

}  // namespace

const tcallparanode_class tcallparanode_class_record{{tcallparanode::static_class(), bare_para, load_para},
                                                     new_para};
const tcallparanode_class* callparanode_class = &tcallparanode_class_record;

}  // namespace qxc
