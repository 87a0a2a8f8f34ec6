// Calling conventions and hidden parameters of routine definitions: the
// settling and checking of the convention, the hidden parameters the code
// generator needs, the result local with its aliases, and compiler-made
// routines.
#include "parser/pparautl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "codegen/paramgr.h"
#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/systems.h"
#include "nodes/ngenutil.h"
#include "parser/blockliterals.h"
#include "symbols/builtinsyms.h"
#include "symbols/defutil.h"
#include "symbols/symbase.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"
#include "symbols/symtype.h"

namespace qxc {

namespace {

// Parameters of a routine at unit or program level live at this level;
// deeper ones belong to nested routines.
constexpr std::uint8_t normal_routine_level = 2;

// A procedure type yields null, so callers use the result both as the cast and as the test for a
// real routine; the owner, position and alias steps depend on that answer.
tprocdef* pparautl_routine_of(tabstractprocdef* def) {
  return def->def_kind == procdef ? static_cast<tprocdef*>(def) : nullptr;
}

// Levels 3 and deeper count as nested. A definition without a parameter table is neither nested
// nor at normal level, since both tests answer false for it.
bool pparautl_is_nested(const tabstractprocdef* def) {
  return def->parameter_table != nullptr && def->parameter_table->level > normal_routine_level;
}

bool pparautl_at_normal_level(const tabstractprocdef* def) {
  return def->parameter_table != nullptr && def->parameter_table->level == normal_routine_level;
}

tdef* pparautl_owner_of(tabstractprocdef* def) {
  tprocdef* routine = pparautl_routine_of(def);
  return routine != nullptr ? routine->owner_struct : nullptr;
}

bool pparautl_is_objc_method(tabstractprocdef* def) { return is_objc_class_or_protocol_type(pparautl_owner_of(def)); }

// The declared and hidden parameters in parameter order, before the list
// is rebuilt.
std::vector<tparavarsym*> parameters_in_order(tabstractprocdef* def) {
  // The vector is a snapshot of pointers, so a caller may insert hidden symbols into the table
  // while walking it; symbols added during the walk are not visited.
  std::vector<tparavarsym*> result;
  TKZHashObjectList* symbols = def->parameter_table->symbols;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind == paravarsym) result.push_back(static_cast<tparavarsym*>(sym));
  }
  // Numbers, not insertion order, decide the position: a method's self (3) sorts before the class
  // table (5) although it is inserted after it. Symbols with equal numbers keep their table order.
  std::stable_sort(result.begin(), result.end(),
                   [](const tparavarsym* a, const tparavarsym* b) { return a->para_number < b->para_number; });
  return result;
}

// The parameter manager's answers; without a manager (no back end set up)
// nothing is passed in a hidden way.
bool manager_wants_high(tvarspez spez, tdef* type, tproccalloption convention) {
  return paramanager != nullptr && paramanager->has_hidden_high_parameter(spez, type, convention);
}
bool manager_passes_by_address(tvarspez spez, tdef* type, tproccalloption convention) {
  return paramanager != nullptr && paramanager->passes_by_address(spez, type, convention);
}
bool manager_returns_hidden_result(tdef* result, tabstractprocdef* def) {
  return paramanager != nullptr && paramanager->returns_result_in_hidden_parameter(result, def);
}

// Sets the message position to the routine's heading while hidden symbols
// are made, so that messages and debug information point there.
class troutinepositionguard {
 public:
  explicit troutinepositionguard(tabstractprocdef* def) : saved_(current_file_position) {
    // For a procedure type the current position stays as it is. The destructor puts the saved
    // position back on each way out of the scope, early returns included.
    if (tprocdef* routine = pparautl_routine_of(def)) current_file_position = routine->declaration_pos;
  }
  ~troutinepositionguard() { current_file_position = saved_; }
  troutinepositionguard(const troutinepositionguard&) = delete;
  troutinepositionguard& operator=(const troutinepositionguard&) = delete;

 private:
  tfileposinfo saved_;
};

tparavarsym* insert_hidden_parameter(tabstractprocdef* def, const shortstring& name, std::uint16_t number,
                                     tvarspez spez, tdef* type, tvaroptions options) {
  // The set is a by-value copy, so the hidden mark is added to the caller's own mark without
  // changing the caller's set. That mark is what makes insert_high_and_typinfo_parameter pass over
  // such a parameter.
  options.include(vo_is_hidden_para);
  tparavarsym* para = tparavarsymclass->construct(name, number, spez, type, options);
  def->parameter_table->insert_symbol(para, false);
  return para;
}

// An absolute alias in the routine's local table for a symbol of it.
void insert_local_alias(tprocdef* routine, const shortstring& name, tabstractvarsym* target, tvaroptions options) {
  // Without a local table there is nowhere to enter the alias, so the call does nothing. Otherwise
  // the alias gets an access path that loads the target: both names reach the same variable, not a
  // copy of it.
  if (routine->local_table == nullptr) return;
  auto* path = create<tpropaccesslist>();
  path->append_entry(sl_load, target);
  tabsolutevarsym* alias = tabsolutevarsym::construct_with_reference(name, target->var_def, path);
  alias->var_options += options;
  routine->local_table->insert_symbol(alias, true);
}

// 03187 for C arrays passed by reference and 03188 for an array of const
// that is not last.
void check_c_style_arrays(tabstractprocdef* def) {
  const std::vector<tparavarsym*> parameters = parameters_in_order(def);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    tparavarsym* para = parameters[i];
    tdef* type = para->var_def;
    if (type == nullptr || type->def_kind != arraydef) continue;
    if (!is_variant_array_type(type) && !is_array_of_const_type(type) && para->var_spez != vs_var)
      emit_message_at(para->file_pos, parser_h_c_arrays_passed_reference);
    if (!is_array_of_const_type(type)) continue;
    // Searches for anything behind the array of const; high parameters do not count. For (a: array
    // of const; b: integer) the scan from a meets b, reports at a's position and stops, so one
    // array gives one message however many parameters follow.
    for (std::size_t j = i + 1; j < parameters.size(); ++j) {
      if (parameters[j]->var_options.contains(vo_is_high_para)) continue;
      emit_message_at(para->file_pos, parser_e_c_array_const_must);
      break;
    }
  }
}

bool is_c_style_or_stdcall(tproccalloption convention) {
  return c_like_conventions.contains(convention) || convention == pocall_stdcall;
}

// 03178 for variable arguments under a convention that cannot pass them.
void check_varargs(tabstractprocdef* def, const thccflags& flags) {
  if (!def->routine_options.contains(po_varargs)) return;
  // The two cases are judged differently. While a declaration is read, one good reason is enough:
  // an external routine, a procedure type, an Objective-C method or a fitting convention.
  // Otherwise both are needed, external or type and a fitting convention, so an ordinary cdecl
  // routine with a body passes in the first case and is reported in the second.
  const bool external_or_type = def->routine_options.contains(po_external) || def->def_kind == procvardef;
  const bool convention_fits = is_c_style_or_stdcall(def->calling_convention);
  const bool wrong = flags.contains(hcc_declaration) ? !external_or_type && !pparautl_is_objc_method(def) && !convention_fits
                                                    : !external_or_type || !convention_fits;
  if (wrong) emit_message(parser_e_varargs_directive_macpas_without);
}

// Must run before hidden parameters are inserted, because the parameter manager is asked with the
// convention settled here. The array and varargs checks read it too, so they follow the
// assignment.
void settle_calling_convention(tabstractprocdef* def, const thccflags& flags) {
  tdef* owner = pparautl_owner_of(def);
  // The owner outranks the default: methods of C++ classes get cppdecl and Objective-C methods
  // cdecl. An explicit convention mark on such a method is an internal error, so the mark must not
  // be set before coming here. The mark is not set here either, which leaves a later call free to
  // settle the same definition again.
  if (is_objc_class_or_protocol_type(owner) || is_cpp_class_type(owner)) {
    if (def->routine_options.contains(po_hascallingconvention)) report_internal_error(2009032501);
    def->calling_convention = is_cpp_class_type(owner) ? pocall_cppdecl : pocall_cdecl;
  } else if (!def->routine_options.contains(po_hascallingconvention)) {
    def->calling_convention = current_settings.default_calling_convention;
  } else if (def->calling_convention == pocall_none) {
    report_internal_error(200309081);
  }
  switch (def->calling_convention) {
    case pocall_cdecl:
    case pocall_cppdecl:
    case pocall_sysv_abi_cdecl:
    case pocall_ms_abi_cdecl:
      check_c_style_arrays(def);
      break;
    case pocall_far16:
      emit_message1(parser_w_procedure_type_ignored, "FAR16");
      break;
    default:
      break;
  }
  // With inlining switched off the option is removed, so later steps see an ordinary routine. The
  // mode decides which of the two messages is given, not whether the option goes.
  if (def->routine_options.contains(po_inline) && !current_settings.local_switches.contains(cs_do_inline)) {
    if (current_settings.mode_switches.contains(m_default_inline))
      emit_message(parser_h_inlining_disabled);
    else
      emit_message(parser_w_procedure_type_inline_not);
    def->routine_options.exclude(po_inline);
  }
  check_varargs(def, flags);
}

bool is_aarch64_target(tsystem system) {
  return system == system_aarch64_ios || system == system_aarch64_linux || system == system_aarch64_darwin;
}

// Parameters passed by address go into no register, except value
// parameters the callee copies itself.
void mark_address_parameters(tabstractprocdef* def) {
  // Walks hidden parameters as well as declared ones, so self and the result are marked when the
  // manager passes them by address. A value parameter with a callee copy is left alone, as the
  // body works on the copy and not through the address.
  for (tparavarsym* para : parameters_in_order(def)) {
    if (!manager_passes_by_address(para->var_spez, para->var_def, def->calling_convention)) continue;
    if (para->var_spez == vs_value && para->needs_callee_copy()) continue;
    para->var_regable = vr_addr;
  }
}

// The self type of a method: a helper's extended type, a category's class,
// else the owner.
tdef* self_type_of(tdef* owner) {
  // A helper without an extended type and a category without a parent fall through to the owner
  // itself, so the result is non-null for a non-null owner.
  if (owner->def_kind == objectdef) {
    auto* object = static_cast<tobjectdef*>(owner);
    if (is_helper_type(object) && object->extended_def != nullptr) return object->extended_def;
    if (is_objc_category_type(object) && object->parent != nullptr) return object->parent;
  }
  return owner;
}

bool is_constructor_or_destructor_kind(tproctypeoption kind) {
  return kind == potype_constructor || kind == potype_destructor;
}

// Whether a constructor or destructor of the owner gets the table of its
// class as hidden parameter.
bool owner_takes_vmt_parameter(tdef* owner) {
  if (is_cpp_class_type(owner) || is_record_type(owner) || is_java_class_type(owner)) return false;
  // A helper follows the type it extends: one for a class or object type takes the parameter, one
  // for a record or a simple type does not, because there is no class table to pass.
  if (is_helper_type(owner)) {
    tdef* extended = static_cast<tobjectdef*>(owner)->extended_def;
    return extended != nullptr && extended->def_kind == objectdef;
  }
  return true;
}

// Expects a routine with an owner, which insert_self_and_vmt_parameters has tested. The class
// table's type is built from the owner, while self uses the extended type, so in a helper the two
// can name different types.
void insert_method_self_and_vmt(tprocdef* routine) {
  tdef* owner = routine->owner_struct;
  const troutinepositionguard position(routine);
  if (is_constructor_or_destructor_kind(routine->routine_kind) && owner_takes_vmt_parameter(owner))
    insert_hidden_parameter(routine, shortstring("$vmt"), 5, vs_value, cclassrefdef->construct(owner), {vo_is_vmt});
  tdef* self_type = self_type_of(owner);
  // A class instance is already a reference and goes by value. Old-style objects, records and
  // other non-object types go by reference, so that the method changes the caller's variable and
  // not a copy. Class and static methods receive a class reference by value instead of an
  // instance.
  tvarspez spez = vs_value;
  if (routine->routine_options.contains(po_classmethod) || routine->routine_options.contains(po_staticmethod))
    self_type = cclassrefdef->construct(self_type);
  else if (is_old_object_type(self_type) || self_type->def_kind != objectdef)
    spez = vs_var;
  insert_hidden_parameter(routine, shortstring("$self"), 3, spez, self_type, {vo_is_self});
}

void insert_objc_self_and_selector(tprocdef* routine) {
  tdef* owner = routine->owner_struct;
  // The binding unit's types are looked up at their first use; a missing
  // one stops the compilation (06050) before a parameter without a type.
  if (objc_sel_type == nullptr || objc_class_pointer_type == nullptr) load_objc_base_types();
  // The selector's number 6 puts it directly behind self at 5. A hidden result at 4 sorts before
  // both, giving the order result, self, selector, then the declared parameters with higher
  // numbers.
  tparavarsym* selector = insert_hidden_parameter(routine, shortstring("$_cmd"), 6, vs_value, objc_sel_type,
                                                  {vo_is_msgsel});
  insert_local_alias(routine, shortstring("_CMD"), selector, {vo_is_msgsel});
  // In a class method self is the class and not an instance, so it gets the general class pointer
  // type instead of the owner.
  tdef* self_type = routine->routine_options.contains(po_classmethod) ? objc_class_pointer_type : owner;
  insert_hidden_parameter(routine, shortstring("$self"), 5, vs_value, self_type, {vo_is_self});
}

// The text that makes a compiler-made routine's name unique in its module.
std::string internal_routine_id_text(const tprocdef* def) {
  // The counter lives across calls, so successive definitions without an index give "u1", "u2" and
  // so on. The letter keeps them apart from real indexes: index 1 gives "1", the first
  // unregistered one "u1".
  static std::int64_t unregistered_count = 0;
  if (def->index >= 0) return std::to_string(def->index);
  return "u" + std::to_string(++unregistered_count);
}

// The innermost global, static or local table on the lookup stack.
TSymtable* routine_home_table() {
  // Walks from the top of the stack outwards and passes over tables of other kinds. Null means
  // that there is no stack or no suitable table on it; create_internal_routine turns that into an
  // internal error.
  if (symtable_stack == nullptr) return nullptr;
  for (TSymtablestackitem* item = symtable_stack->top; item != nullptr; item = item->next) {
    const TSymtabletype kind = item->symtable->table_kind;
    if (kind == globalsymtable || kind == staticsymtable || kind == localsymtable) return item->symtable;
  }
  return nullptr;
}

}  // namespace

// The steps are ordered by what they read: the convention comes first, since the later questions
// to the parameter manager depend on it, and the list is rebuilt last, when the symbols are in the
// table. None of the insertion steps looks for a hidden parameter made earlier, so
// hcc_insert_hidden_paras should be given once per definition.
void handle_calling_convention(tabstractprocdef* def, thccflags flags) {
  if (flags.contains(hcc_check)) settle_calling_convention(def, flags);
  if (flags.contains(hcc_insert_hidden_paras)) {
    for (tparavarsym* para : parameters_in_order(def)) insert_high_and_typinfo_parameter(para, def);
    insert_self_and_vmt_parameters(def);
    insert_result_parameter(def);
    mark_address_parameters(def);
    // The frame pointer comes after the address marking and sets its own register state.
    insert_parentfp_parameter(def);
  }
  // Runs even with an empty flag set. The heading comparisons in pparautl_match.cpp read this list
  // and not the table, so a change to the table has no effect on them until the rebuild.
  def->rebuild_parameter_list();
}

void insert_high_and_typinfo_parameter(tparavarsym* para, tabstractprocdef* def) {
  if (para->var_options.contains(vo_is_hidden_para)) return;
  tdef* type = para->var_def;
  const tproccalloption convention = def->calling_convention;
  const bool c_style = c_like_conventions.contains(convention);
  // A value parameter handed over as an address would let the body write into the caller's
  // variable, so it is marked for a private copy. On AArch64 the procedure call standard already
  // has the caller copy large composites, so there the mark is limited to arrays under a C
  // convention. Open arrays and arrays of const are left out on each target.
  if (para->var_spez == vs_value && manager_passes_by_address(vs_value, type, convention) &&
      !is_open_array_type(type) && !is_array_of_const_type(type)) {
    if (!is_aarch64_target(target_system.system) || (c_style && type->def_kind == arraydef))
      para->var_options.include(vo_has_local_copy);
  }
  const shortstring upper_name = para->lookup_name();
  // The length goes directly behind its array: a parameter with lookup name ITEMS and number 20
  // gets "$highITEMS" with number 21. It goes into the table that owns the parameter.
  if (manager_wants_high(para->var_spez, type, convention)) {
    tparavarsym* high = tparavarsymclass->construct(shortstring("$high") + upper_name,
                                                    static_cast<std::uint16_t>(para->para_number + 1), vs_const,
                                                    ptr_sint_type, {vo_is_high_para, vo_is_hidden_para});
    para->owner->insert_symbol(high, false);
    if (para->var_spez == vs_value && is_open_array_type(type) &&
        static_cast<tarraydef*>(type)->element_def->needs_managed_init())
      high->var_regable = vr_none;
  } else if (c_style && manager_wants_high(para->var_spez, type, pocall_stdcall)) {
    // Reached when the C convention drops a high parameter that stdcall would have passed, so a
    // body could not learn the length. Open short strings are warned about in each case; the
    // others matter just where a body is expected, which leaves out external routines, procedure
    // types and Objective-C methods. For an array of const it is an error, otherwise a warning.
    if (is_open_shortstring_type(type)) {
      emit_message_at(para->file_pos, parser_w_cdeclared_functions_do_not);
    } else if (!def->routine_options.contains(po_external) && def->def_kind != procvardef && !pparautl_is_objc_method(def)) {
      if (is_array_of_const_type(type))
        emit_message_at(para->file_pos, parser_e_varargs_directive_macpas_without);
      else
        emit_message_at(para->file_pos, parser_w_cdeclared_functions_no_high);
    }
  }
  if (type == typedformal_type) {
    tparavarsym* info = tparavarsymclass->construct(shortstring("$typinfo") + upper_name,
                                                    static_cast<std::uint16_t>(para->para_number + 1), vs_const,
                                                    void_pointer_type, {vo_is_typinfo_para, vo_is_hidden_para});
    para->owner->insert_symbol(info, false);
  }
}

void insert_self_and_vmt_parameters(tabstractprocdef* def) {
  tprocdef* routine = pparautl_routine_of(def);
  // The chain picks at most one form, and its order matters: an Objective-C method must be caught
  // before the general method case, which would give it the wrong numbers and no selector. A
  // routine nested in a method lies deeper than the normal level and gets no self of its own.
  if (routine != nullptr && pparautl_is_objc_method(def) && pparautl_at_normal_level(def)) {
    insert_objc_self_and_selector(routine);
  } else if (def->def_kind == procvardef && def->needs_self_reference()) {
    // The type of the instance is not known from a procedure type, so self is an untyped pointer,
    // at the same number 3 as in a method.
    insert_hidden_parameter(def, shortstring("$self"), 3, vs_value, void_pointer_type, {vo_is_self});
  } else if (def->routine_options.contains(po_is_block)) {
    // The literal the block runtime passes first; a routine reads it as
    // KZR_BLOCK_SELF.
    tdef* literal = tpointerdef::shared_pointer_to(block_literal_base_type(def));
    // Number 1 sorts before self, the frame pointer and the result, which keeps the literal in
    // first place. It carries the parent frame mark, and the alias for the body carries it too.
    tparavarsym* para =
        insert_hidden_parameter(def, shortstring("$_block_literal"), 1, vs_value, literal, {vo_is_parentfp});
    if (routine != nullptr) insert_local_alias(routine, shortstring("KZR_BLOCK_SELF"), para, {vo_is_parentfp});
  } else if (routine != nullptr && routine->owner_struct != nullptr && pparautl_at_normal_level(def) && !def->has_no_self()) {
    insert_method_self_and_vmt(routine);
  }
}

void insert_result_parameter(tabstractprocdef* def) {
  // Constructors, destructors and void results need no slot. A generic is left out as well, and
  // insert_result_local then gives it a local instead; the two tests must stay in step, or the
  // body has no result symbol or a second one.
  if (is_constructor_or_destructor_kind(def->routine_kind) || def->result_def == nullptr || is_void_type(def->result_def) ||
      def->options.contains(df_generic) || !manager_returns_hidden_result(def->result_def, def))
    return;
  const troutinepositionguard position(def);
  // In the safecall case 65533 moves the result behind the declared parameters; otherwise 4 puts
  // it in front of them, after self at 3.
  const bool safecall_slot = def->calling_convention == pocall_safecall &&
                             target_system.flags.contains(tf_safecall_exceptions);
  tparavarsym* result = insert_hidden_parameter(def, shortstring("$result"), safecall_slot ? 65533 : 4, vs_var,
                                                def->result_def, {vo_is_funcret});
  // insert_result_local finds the hidden result through this field. A procedure type has no body
  // and so no field to set.
  if (tprocdef* routine = pparautl_routine_of(def)) routine->result_symbol = result;
}

void insert_parentfp_parameter(tabstractprocdef* def) {
  if (!pparautl_is_nested(def)) return;
  const troutinepositionguard position(def);
  // With nested procedure variables the frame pointer goes last, behind even a safecall result at
  // 65533. Without them 2 puts it before self and the hidden result.
  const std::uint16_t number = current_settings.mode_switches.contains(m_nested_procvars) ? 65534 : 2;
  tparavarsym* parentfp = insert_hidden_parameter(def, shortstring("$parentfp"), number, vs_value,
                                                  parentfp_void_pointer_type, {vo_is_parentfp});
  parentfp->var_regable = vr_none;
}

// Needs the hidden parameters to be in place: for a result returned through one, it creates
// nothing and just adds aliases for the symbol that insert_result_parameter stored. Otherwise it
// creates the local and stores that.
void insert_result_local(tprocdef* def) {
  if (is_constructor_or_destructor_kind(def->routine_kind) || def->result_def == nullptr || is_void_type(def->result_def))
    return;
  if (def->routine_options.contains(po_assembler) &&
      (paramanager == nullptr || !paramanager->check_assembler_routine(def)))
    return;
  const troutinepositionguard position(def);
  if (def->options.contains(df_generic) || !manager_returns_hidden_result(def->result_def, def)) {
    tlocalvarsym* local = tlocalvarsymclass->construct(shortstring("$result"), vs_value, def->result_def,
                                                      {vo_is_funcret});
    def->local_table->insert_symbol(local, false);
    def->result_symbol = local;
  }
  // Null here means that the manager wants a hidden result but none was inserted, so there is
  // nothing to alias.
  if (def->result_symbol == nullptr) return;
  auto* target = static_cast<tabstractvarsym*>(def->result_symbol);
  shortstring alias_name;
  if (def->routine_kind == potype_operator)
    alias_name = def->result_name();
  else if (def->routine_symbol != nullptr)
    alias_name = def->routine_symbol->source_name();
  // A generic routine and its specialisations are entered under their name
  // and the count of their type parameters; the body names the result by
  // the name as written.
  if (def->generic_params != nullptr) {
    // The search starts at the second character, so a leading '$' is not taken for the mark:
    // "Make$2" becomes "Make", and a name without a further '$' stays whole.
    const std::size_t count_mark = alias_name.view().find('$', 1);
    if (count_mark != std::string_view::npos) alias_name = shortstring(alias_name.view().substr(0, count_mark));
  }
  if (!alias_name.empty()) insert_local_alias(def, alias_name, target, {vo_is_funcret});
  // This alias comes in addition to the one under the routine's name and has a second mark to tell
  // them apart.
  if (current_settings.mode_switches.contains(m_result))
    insert_local_alias(def, shortstring("RESULT"), target, {vo_is_funcret, vo_is_result});
}

void handle_struct_method_conventions(tabstractrecorddef* def) {
  TKZObjectList* definitions = def->member_table->definitions;
  // Each routine sets its own position for messages, so the caller's is put back at the end. The
  // flags lack hcc_check: the insertion uses whatever convention the definition already has.
  const tfileposinfo saved = current_file_position;
  for (std::int32_t i = 0; i < definitions->item_count(); ++i) {
    auto* member = static_cast<tdef*>(definitions->item_at(i));
    if (member->def_kind != procdef) continue;
    auto* routine = static_cast<tprocdef*>(member);
    current_file_position = routine->declaration_pos;
    handle_calling_convention(routine, thccflags{hcc_declaration, hcc_insert_hidden_paras});
  }
  current_file_position = saved;
}

void pparautl_initialisation() {
  insert_result_parameter_hook = [](tprocdef* routine) { insert_result_parameter(routine); };
}

tprocdef* create_internal_routine(const shortstring& name_prefix, tabstractrecorddef* owner, tproctypeoption kind,
                                  tdef* result) {
  TSymtable* home = routine_home_table();
  if (home == nullptr) report_internal_error(2026123020);
  // The level is one deeper than its home but at least 3: home level 1 gives 3, home level 4 gives
  // 5.
  const std::uint8_t level =
      static_cast<std::uint8_t>(std::max<std::uint8_t>(home->level, normal_routine_level) + 1);
  // The definition belongs in the home table, which need not be on top of the stack. The stack is
  // therefore hidden during construction, and the definition is added to the home table below if
  // it has no owner by then.
  TSymtablestack* saved_stack = symtable_stack;
  symtable_stack = nullptr;
  tprocdef* def = cprocdef->construct(level, true);
  symtable_stack = saved_stack;
  def->result_def = result;
  // Flags of the enclosing routine have to be copied before the hidden parameters are made,
  // because a generic gets no hidden result.
  if (home->table_kind == localsymtable && home->owning_def != nullptr) {
    auto* enclosing = static_cast<tdef*>(home->owning_def);
    if (enclosing->options.contains(df_generic)) def->options.include(df_generic);
    if (enclosing->options.contains(df_specialization)) def->options.include(df_specialization);
  }
  if (def->owner == nullptr) home->add_definition(def);
  def->owner_struct = owner;
  def->routine_kind = kind;
  def->routine_options.exclude(po_delphi_nested_cc);
  // The explicit mark keeps stdcall from being replaced by the current default. It also means that
  // the owner must not be an Objective-C or C++ class, where settle_calling_convention treats the
  // mark as an internal error.
  def->calling_convention = pocall_stdcall;
  def->routine_options.include(po_hascallingconvention);
  handle_calling_convention(def, thccflags{hcc_check, hcc_insert_hidden_paras});
  // The name needs the definition's index, so the symbol comes after the definition: prefix "tmp"
  // and index 12 give "tmp12". It must be linked before add_routine_definition, which stops with
  // an internal error on a routine without a symbol.
  tprocsym* sym = tprocsymclass->construct(name_prefix + internal_routine_id_text(def));
  home->insert_symbol(sym, true);
  def->routine_symbol = sym;
  add_routine_definition(def);
  def->set_forward_declared(false);
  // The assembler name is taken last, when owner, parameters and symbol are settled, and becomes
  // the first alias.
  def->alias_names->insert_string_first(def->assembler_name().str());
  return def;
}

}  // namespace qxc
