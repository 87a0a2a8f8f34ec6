// Duplicate identifiers: the check every stored table runs before a symbol
// is entered, with the dialect rules that let one symbol give way to another;
// and the end-of-scope hints about labels and symbols never used.
#include <string>

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "symbols/symmodule.h"
#include "symbols/symtable.h"

namespace qxc {

std::int32_t renamed_duplicate_count = 0;
tcurrentroutinefunction lookup_current_routine = nullptr;
tstaticsymtableusefunction note_static_symtable_use = nullptr;

namespace {

// The kinds of symbol as message 05028 names them.
const sstring<15> symbol_kind_names[tsymtyp_count] = {
    "abstractsym", "globalvar", "localvar",  "paravar",     "fieldvar", "type",         "proc",
    "unit",        "const",     "enum",      "errorsym",    "system sym", "label",      "absolutevar",
    "property",    "macrosym",  "namespace", "undefinedsym", "programparasym"};

bool is_variable_kind(tsymtyp kind) {
  return kind == staticvarsym || kind == localvarsym || kind == paravarsym || kind == fieldvarsym;
}

tabstractvarsym* as_variable(TSymEntry* sym) {
  return sym != nullptr && sym->is_a(tabstractvarsym::static_class()) ? static_cast<tabstractvarsym*>(sym) : nullptr;
}

bool has_var_option(TSymEntry* sym, tvaroption option) {
  tabstractvarsym* var = as_variable(sym);
  return var != nullptr && var->var_options.contains(option);
}

// A local, parameter or absolute variable that holds the function result.
bool is_function_result(TSymEntry* sym) {
  return (sym->sym_kind == localvarsym || sym->sym_kind == paravarsym || sym->sym_kind == absolutevarsym) &&
         has_var_option(sym, vo_is_funcret);
}

tprocdef* routine_of(const TSymtable* table) {
  TDefEntry* def = table->owning_def;
  return def != nullptr && def->def_kind == procdef ? static_cast<tprocdef*>(def) : nullptr;
}

// The member table of the record or object whose method the routine is,
// when the routine's definition lies in that table; nil otherwise.  In mode
// m_delphi only old-style objects take part: there a routine's names may
// hide the members of its class.
TSymtable* method_member_table(const TSymtable* routine_table) {
  tprocdef* routine = routine_of(routine_table);
  if (routine == nullptr || !is_record_or_object_table(routine->owner)) return nullptr;
  TSymtable* members = routine->owner;
  if (in_mode(m_delphi) && !is_old_object_type(static_cast<tdef*>(members->owning_def))) return nullptr;
  return members;
}

std::string file_name_in(tsymbolmodule* module, const tfileposinfo& pos) {
  if (module == nullptr || module->source_files == nullptr) return std::string();
  return module->source_files->file_name_by_index(pos.file_index);
}

// The display name of the record or object that owns the member table.
shortstring structure_name_of(TSymtable* table) {
  auto* def = static_cast<tdef*>(table->owning_def);
  return def == nullptr ? shortstring() : def->type_name_with_owner();
}

// Whether the hints about the variables of this table are wanted: not in
// the tables of a generic or abstract routine.
bool routine_allows_variable_hints(const TSymtable* table) {
  tprocdef* routine = routine_of(table);
  return routine == nullptr ||
         (!routine->options.contains(df_generic) && !routine->routine_options.contains(po_abstractmethod));
}

// The definition a type symbol names; nil for other symbols.
tdef* type_named_by(tsym* sym) {
  return sym->sym_kind == typesym && sym->is_a(ttypesym::static_class()) ? static_cast<ttypesym*>(sym)->type_def
                                                                         : nullptr;
}

void check_unused_variable(TSymtable* table, tabstractvarsym* var) {
  const bool in_parameters = table->table_kind == parasymtable;
  const bool in_structure = is_record_or_object_table(table);
  const bool is_result = is_function_result(var);
  if (in_parameters && var->var_options.contains(vo_is_hidden_para) && !is_result) return;
  if (!routine_allows_variable_hints(table)) return;
  const shortstring name = var->source_name();
  const tfileposinfo& pos = var->file_pos;
  const bool external_or_public =
      var->var_options.contains(vo_is_external) || var->var_options.contains(vo_is_public);

  if (var->ref_count == 0) {
    if (!is_result) {
      if (in_parameters)
        emit_message1_at(pos, sym_h_parameter_not_used, name.view());
      else if (in_structure)
        emit_message2_at(pos, sym_n_private_field_never_used, structure_name_of(table).view(), name.view());
      else
        emit_message1_at(pos, sym_n_local_variable_not_used, name.view());
      return;
    }
    tprocdef* routine = routine_of(table);
    const bool constructor = table->table_kind == localsymtable && routine != nullptr &&
                             routine->routine_kind == potype_constructor;
    const bool noreturn = routine != nullptr && routine->routine_options.contains(po_noreturn);
    if (!constructor && !noreturn && !current_settings.optimizer_switches.contains(cs_opt_nodedfa))
      emit_message_at(pos, sym_w_function_result_does_not);
    return;
  }

  if (var->var_state == vs_initialised || var->var_state == vs_written) {
    if (in_parameters) {
      if (var->var_spez != vs_var && var->var_spez != vs_out && var->var_spez != vs_constref && !is_result)
        emit_message1_at(pos, sym_h_value_parameter_assigned_but, name.view());
    } else if (in_structure) {
      emit_message2_at(pos, sym_n_private_field_assigned_but, structure_name_of(table).view(), name.view());
    } else if (!external_or_public && !is_result) {
      emit_message1_at(pos, sym_n_local_variable_assigned_but, name.view());
    }
    return;
  }

  if (var->var_state == vs_read_not_warned && !external_or_public)
    emit_message1_at(pos, sym_w_variable_read_but_nowhere, name.view());
}

// Routines that no source need call by name: a message handler, called
// through its class's message table, an override, called through the
// virtual method table wherever the method it overrides is, and a class
// constructor or destructor, called when the module starts and ends.
bool is_called_implicitly(tsym* sym) {
  if (sym->sym_kind != procsym || !sym->is_a(tprocsym::static_class())) return false;
  TKZObjectList* routines = static_cast<tprocsym*>(sym)->overloads;
  for (std::int32_t i = 0; routines != nullptr && i < routines->item_count(); ++i) {
    auto* routine = static_cast<tprocdef*>(routines->item_at(i));
    if (routine->routine_options.contains(po_msgint) || routine->routine_options.contains(po_msgstr) ||
        routine->routine_options.contains(po_overridingmethod) || routine->routine_kind == potype_class_constructor || routine->routine_kind == potype_class_destructor)
      return true;
  }
  return false;
}

void check_unused_member(TSymtable* table, tsym* sym) {
  if (is_called_implicitly(sym)) return;
  tmsgnumber number = sym_n_private_method_never_used;
  switch (sym->sym_kind) {
    case typesym:
      number = sym_n_private_type_never_used;
      break;
    case constsym:
      number = sym_n_private_const_never_used;
      break;
    case propertysym:
      number = sym_n_private_property_never_used;
      break;
    default:
      break;
  }
  emit_message2_at(sym->file_pos, number, structure_name_of(table).view(), sym->source_name().view());
}

// A type symbol of a specialisation with an internal name is the compiler's.
bool is_specialisation_type_name(tsym* sym) {
  tdef* def = type_named_by(sym);
  return def != nullptr && def->options.contains(df_specialization) && sym->source_name().pos("$") > 0;
}

void check_unused_local(TSymtable* table, tsym* sym) {
  switch (sym->sym_kind) {
    case unitsym:
    case enumsym:
    case namespacesym:
      return;
    case procsym: {
      // Routines of a unit may be called from anywhere; only those of a
      // program's or library's own table are known to be unused.
      tsymbolmodule* module = symbol_module();
      if (table->table_kind != staticsymtable || module == nullptr || !module->is_program_module()) return;
      break;
    }
    default:
      break;
  }
  if (is_function_result(sym) || is_specialisation_type_name(sym)) return;
  if ((sym->sym_kind == localvarsym || sym->sym_kind == paravarsym || sym->sym_kind == absolutevarsym) &&
      has_var_option(sym, vo_is_msgsel))
    return;
  emit_message2_at(sym->file_pos, sym_h_local_not_used, symbol_kind_names[sym->sym_kind].view(),
                   sym->source_name().view());
}

}  // namespace

// ---------------------------------------------------------------------------
// Reporting, hiding and renaming.

void report_duplicate(THashedIDString& hashed_id, TSymEntry* new_sym, tsym* existing, bool warning_only) {
  emit_message1(warning_only ? sym_w_duplicate_identifier : sym_e_duplicate_identifier,
                existing->source_name().view());

  // Where the first declaration is: a file of this unit's interface is named
  // alone, any other unit-level table by its unit.  A declaration in a table
  // still being built (a variant part) has just been read: no hint.
  TSymtable* unit_table = enclosing_unit_table_if_any(existing->owner);
  const std::string line = std::to_string(existing->file_pos.line);
  if (unit_table == nullptr) {
  } else if (unit_table->table_kind == globalsymtable && unit_table->is_in_current_module()) {
    emit_message2(sym_h_identifier_already_defined_line, file_name_in(symbol_module(), existing->file_pos), line);
  } else if (!unit_table->name.is_nil()) {
    std::string place = "unit ";
    place += unit_table->name.value().view();
    const std::string file = file_name_in(owning_module_of_symtable(unit_table), existing->file_pos);
    if (!file.empty()) place += ": " + file;
    emit_message2(sym_h_identifier_already_defined_line, place, line);
  }

  ++renamed_duplicate_count;
  std::string renamed = "dup" + std::to_string(renamed_duplicate_count);
  renamed += hashed_id.id.view();
  hashed_id.assign_name(renamed);
  if (new_sym->is_a(tsym::static_class())) static_cast<tsym*>(new_sym)->options.include(sp_implicitrename);
}

void hide_symbol(tsym* sym) {
  shortstring hidden("$hidden");
  hidden.append(sym->source_name().view());
  sym->change_name(hidden);
  sym->visibility = vis_hidden;
}

bool hide_generic_dummy(tsym* existing, tsymoptions& new_options) {
  if (existing == nullptr || !existing->is_a(tstoredsym::static_class())) report_internal_error(2011081101);
  if (!in_mode(m_delphi) || existing->sym_kind != typesym || !existing->options.contains(sp_generic_dummy))
    return false;
  tdef* placeholder = type_named_by(existing);
  if (placeholder == nullptr || placeholder->def_kind != undefineddef) return false;
  ++renamed_duplicate_count;
  // Only the key changes: the placeholder keeps its name as written.
  shortstring key("dup_");
  key.append(std::to_string(renamed_duplicate_count));
  key.append(existing->source_name().view());
  existing->rename_to(key);
  existing->options.include(sp_implicitrename);
  new_options.include(sp_generic_dummy);
  return true;
}

// ---------------------------------------------------------------------------
// The duplicate checks of the table classes.

bool tstoredsymtable::name_already_used(THashedIDString& hashed_id, TSymEntry* sym) {
  auto* found = static_cast<tsym*>(find_by_name(hashed_id));
  if (found == nullptr) return false;
  report_duplicate(hashed_id, sym, found, false);
  return true;
}

bool tObjectSymtable::name_already_used(THashedIDString& hashed_id, TSymEntry* sym) {
  if (owning_def == nullptr) report_internal_error(200602061);
  // Overloads and overridden properties are judged by their own symbols.
  if (sym->sym_kind == procsym || sym->sym_kind == propertysym)
    return tstoredsymtable::name_already_used(hashed_id, sym);

  auto* cls = static_cast<tdef*>(owning_def);
  tsym* found = lookup_structure_member(cls, shortstring(hashed_id.id.view()));
  if (found == nullptr) return false;
  // Outside mode m_delphi a member the class cannot see may be hidden; in
  // it, a class may hide what it inherits, an old-style object may not.
  const bool delphi = in_mode(m_delphi);
  if ((delphi || !is_symbol_visible_from(found, cls)) &&
      (!delphi || (!is_old_object_type(cls) && found->owner != this)))
    return false;
  const bool warning_only = found->owner != nullptr &&
                            is_helper_or_category_type(static_cast<tdef*>(found->owner->owning_def)) &&
                            (sym->sym_kind == localvarsym || sym->sym_kind == paravarsym ||
                             sym->sym_kind == fieldvarsym);
  report_duplicate(hashed_id, sym, found, warning_only);
  return true;
}

bool tlocalsymtable::name_already_used(THashedIDString& hashed_id, TSymEntry* sym) {
  tprocdef* routine = routine_of(this);
  if (routine == nullptr) report_internal_error(200602042);

  auto* found = static_cast<tsym*>(find_by_name(hashed_id));
  bool found_in_parameters = false;
  if (found == nullptr && routine->parameter_table != nullptr) {
    found = static_cast<tsym*>(routine->parameter_table->find_by_name(hashed_id));
    found_in_parameters = found != nullptr;
  }
  if (found == nullptr) {
    if (has_var_option(sym, vo_is_funcret)) return false;
    TSymtable* members = method_member_table(this);
    return members != nullptr && members->name_already_used(hashed_id, sym);
  }

  if (in_mode(m_duplicate_names)) {
    // The function result gives way: the one declared first when it is a
    // local, the new one when the name is a parameter's.
    TSymEntry* result = found_in_parameters ? sym : static_cast<TSymEntry*>(found);
    if ((result->sym_kind == localvarsym || result->sym_kind == absolutevarsym) &&
        has_var_option(result, vo_is_funcret) && (!in_mode(m_result) || !has_var_option(result, vo_is_result))) {
      hide_symbol(static_cast<tsym*>(result));
      return true;
    }
  }
  report_duplicate(hashed_id, sym, found, false);
  return true;
}

bool tparasymtable::name_already_used(THashedIDString& hashed_id, TSymEntry* sym) {
  const bool used = tstoredsymtable::name_already_used(hashed_id, sym);
  if (used || in_mode(m_duplicate_names)) return used;
  TSymtable* members = method_member_table(this);
  return members != nullptr && members->name_already_used(hashed_id, sym);
}

bool tabstractuniTSymtable::name_already_used(THashedIDString& hashed_id, TSymEntry* sym) {
  auto* found = static_cast<tsym*>(find_by_name(hashed_id));
  if (found == nullptr) return false;
  if (sym->is_a(tstoredsym::static_class()) && hide_generic_dummy(found, static_cast<tsym*>(sym)->options))
    return false;

  const tsymtyp new_kind = sym->sym_kind;
  if (found->sym_kind == namespacesym) {
    // A unit named like a namespace prefix of another unit wins over the
    // namespace, which then leads to the unit.
    auto* name_space = static_cast<tnamespacesym*>(found);
    if (new_kind == unitsym) {
      hide_symbol(static_cast<tsym*>(sym));
      name_space->linked_sym = static_cast<tsym*>(sym);
    } else if (new_kind != namespacesym) {
      hide_symbol(found);
    }
    return true;
  }
  if (found->sym_kind == unitsym && (in_mode(m_delphi) || new_kind == namespacesym)) {
    hide_symbol(found);
    if (new_kind == namespacesym) static_cast<tnamespacesym*>(sym)->linked_sym = found;
    return true;
  }
  // An ISO program declares its file parameters as variables, which take
  // over the parameters' numbers.
  if (found->sym_kind == programparasym && new_kind == staticvarsym && in_mode(m_isolike_program_para) &&
      static_cast<tprogramparasym*>(found)->number != 0) {
    hide_symbol(found);
    static_cast<tstaticvarsym*>(sym)->program_para_number =
        static_cast<std::uint32_t>(static_cast<tprogramparasym*>(found)->number);
    return true;
  }
  if (found->sym_kind == unitsym && in_mode(m_iso)) {
    hide_symbol(found);
    return true;
  }
  report_duplicate(hashed_id, sym, found, false);
  return true;
}

bool tstaticsymtable::name_already_used(THashedIDString& hashed_id, TSymEntry* sym) {
  if (tabstractuniTSymtable::name_already_used(hashed_id, sym)) return true;
  tsymbolmodule* module = symbol_module();
  if (module == nullptr || module->implementation_symtable != this || module->is_program_module() ||
      module->interface_symtable == nullptr)
    return false;
  return module->interface_symtable->name_already_used(hashed_id, sym);
}

// ---------------------------------------------------------------------------
// Labels and unused symbols.

void tstoredsymtable::report_undefined_labels() {
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if (sym->sym_kind != labelsym || !sym->is_a(tlabelsym::static_class())) continue;
    auto* label = static_cast<tlabelsym*>(sym);
    if (label->defined) continue;
    emit_message1_at(label->file_pos, label->used ? sym_e_label_used_but_not : sym_w_label_not_defined,
                     label->source_name().view());
  }
}

void check_unused_symbol(TSymtable* table, tsym* sym) {
  if (current_error_count() != 0 || sym->options.contains(sp_internal)) return;
  switch (table->table_kind) {
    case staticsymtable:
    case ObjectSymtable:
    case recordsymtable:
    case localsymtable:
    case parasymtable:
      break;
    default:
      return;
  }
  if (is_variable_kind(sym->sym_kind)) {
    if (tabstractvarsym* var = as_variable(sym)) check_unused_variable(table, var);
    return;
  }
  if (sym->ref_count != 0) return;
  if (is_record_or_object_table(table))
    check_unused_member(table, sym);
  else
    check_unused_local(table, sym);
}

void tstoredsymtable::report_unused_symbols() {
  for (std::int32_t i = 0; i < symbols->item_count(); ++i)
    check_unused_symbol(this, static_cast<tsym*>(symbols->item_at(i)));
}

void tstoredsymtable::report_unused_private_members() {
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    tdef* def = type_named_by(sym);
    if (def == nullptr || def->type_sym != sym || (def->def_kind != recorddef && def->def_kind != objectdef))
      continue;
    // A specialisation's members are its generic's, which are reported.
    if (def->options.contains(df_specialization)) continue;
    TSymtable* members = def->symtable_of_kind(gs_record);
    if (members == nullptr) continue;
    for (std::int32_t j = 0; j < members->symbols->item_count(); ++j) {
      auto* member = static_cast<tsym*>(members->symbols->item_at(j));
      if (member->visibility == vis_private || member->visibility == vis_strictprivate)
        check_unused_symbol(members, member);
    }
  }
}

std::int32_t tabstractlocalsymtable::count_referenced_variables() {
  tprocdef* current = lookup_current_routine == nullptr ? nullptr : lookup_current_routine();
  tsym* result = current == nullptr ? nullptr : current->result_symbol;
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < symbols->item_count(); ++i) {
    auto* sym = static_cast<tsym*>(symbols->item_at(i));
    if ((sym->sym_kind != localvarsym && sym->sym_kind != paravarsym) || sym == result) continue;
    if (sym->sym_kind == paravarsym && has_var_option(sym, vo_is_parentfp) && sym->ref_count == 0) continue;
    ++count;
  }
  return count;
}

}  // namespace qxc
