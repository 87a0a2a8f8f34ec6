// Building specialisations: an existing one is found by its internal name,
// a new one is read again from its generic's recorded tokens.
#include "parser/specialization.h"

#include "driver/globals.h"
#include "driver/messageout.h"
#include "driver/msgidx.h"
#include "driver/utilroutines.h"
#include "metadata/vmtbuilder.h"
#include "modules/fmodule.h"
#include "parser/parsetokens.h"
#include "parser/pdecl.h"
#include "parser/pdecsub.h"
#include "parser/pparautl.h"
#include "parser/psub.h"
#include "parser/ptype.h"
#include "scanner/scanner.h"
#include "symbols/defcmp.h"
#include "symbols/symdef.h"
#include "symbols/symsym.h"
#include "symbols/symtable.h"

namespace qxc {

namespace {

// The generic whose recorded declaration is being replayed, or nil.
tdef* specialization_replayed_generic = nullptr;

constexpr std::size_t specialization_name_limit = 127;
constexpr std::string_view hidden_symbol_prefix = "$hidden";

tmodule* specialization_module_of(tdef* def) {
  if (def == nullptr || def->owner == nullptr) return nullptr;
  return static_cast<tmodule*>(owning_module_of_symtable(def->owner));
}

// Whether the definition specialises this generic for exactly these
// argument definitions.  Identity, not type equality: two equal-sized
// types are different arguments and have different internal names, and a
// hit under a cut name must not stand for either of them.
bool specialization_is_for(tdef* def, tdef* generic, TKZObjectList* arguments) {
  if (!specialization_matches(def, generic, arguments)) return false;
  auto* params = static_cast<tstoreddef*>(def)->generic_params;
  for (std::int32_t i = 0; i < arguments->item_count(); ++i)
    if (static_cast<ttypesym*>(static_cast<TObject*>(params->item_at(i)))->type_def != arguments->item_at(i))
      return false;
  return true;
}

// A record or object specialising the generic with arguments equal, as
// types, to these.
bool specialization_encloses_with(tdef* def, tdef* generic, TKZObjectList* arguments) {
  if (def->def_kind != recorddef && def->def_kind != objectdef) return false;
  auto* stored = static_cast<tstoreddef*>(def);
  if (!stored->options.contains(df_specialization) || stored->generic_def != generic) return false;
  if (stored->generic_params == nullptr || stored->generic_params->item_count() != arguments->item_count()) return false;
  for (std::int32_t i = 0; i < arguments->item_count(); ++i) {
    auto* param = static_cast<tsym*>(static_cast<TObject*>(stored->generic_params->item_at(i)));
    if (param->sym_kind != typesym ||
        !types_are_equal(static_cast<ttypesym*>(param)->type_def, static_cast<tdef*>(arguments->item_at(i))))
      return false;
  }
  return true;
}

// Whether the arguments are the generic's own parameters: inside its
// declaration the generic named with them is the generic itself.
bool specialization_names_generic_itself(tdef* generic, TKZObjectList* arguments) {
  auto* stored = static_cast<tstoreddef*>(generic);
  if (!stored->is_own_generic() || stored->generic_params->item_count() != arguments->item_count()) return false;
  for (std::int32_t i = 0; i < arguments->item_count(); ++i) {
    auto* param = static_cast<tsym*>(static_cast<TObject*>(stored->generic_params->item_at(i)));
    if (param->sym_kind != typesym || static_cast<ttypesym*>(param)->type_def != arguments->item_at(i)) return false;
  }
  return true;
}

// The definition a symbol found under the search name stands for.
tdef* specialization_from_symbol(tsym* sym, tdef* generic) {
  if (sym->sym_kind == typesym) return static_cast<ttypesym*>(sym)->type_def;
  if (sym->sym_kind == procsym) {
    TKZObjectList* overloads = static_cast<tprocsym*>(sym)->overloads;
    for (std::int32_t i = 0; overloads != nullptr && i < overloads->item_count(); ++i) {
      auto* routine = static_cast<tstoreddef*>(overloads->item_at(i));
      if (routine->generic_def == generic) return routine;
    }
    return nullptr;
  }
  report_internal_error(200710171);
}

// The table that receives a new specialisation.
// The table of a generic that receives the specialisations named in it.
TSymtable* specialization_table_of_generic(tdef* generic) {
  switch (generic->def_kind) {
    case arraydef:
      return static_cast<tarraydef*>(generic)->array_table;
    case recorddef:
    case objectdef:
      return generic->symtable_of_kind(gs_record);
    case procdef:
      return static_cast<tprocdef*>(generic)->local_table;
    case procvardef:
      return generic->symtable_of_kind(gs_para);
    default:
      report_internal_error(2014050902);
  }
}

TSymtable* specialization_target_table(bool found_elsewhere) {
  tmodule* module = active_module;
  if (!parsing_generic || found_elsewhere) {
    if (module->is_unit && module->parsing_interface && module->interface_symtable != nullptr)
      return module->interface_symtable;
    return module->implementation_symtable != nullptr ? module->implementation_symtable : module->interface_symtable;
  }
  TSymtable* top = symtable_stack->top_table();
  if ((top->table_kind == localsymtable || top->table_kind == parasymtable) && top->owning_def != nullptr &&
      static_cast<tstoreddef*>(top->owning_def)->is_nested_generic_specialization())
    return top;
  // Inside the body of a generic routine or method, the routine's locals.
  if (current_procinfo != nullptr && current_procinfo->procdef != nullptr &&
      current_procinfo->procdef->options.contains(df_generic) && current_procinfo->procdef->local_table != nullptr)
    return current_procinfo->procdef->local_table;
  // The heading of a routine nested in a generic routine's body is read
  // with no current routine or generic: the locals of the generic routine
  // around it take the specialisation.
  if (current_generic_def == nullptr) {
    for (TSymtable* t = top; t != nullptr && t->owning_def != nullptr &&
                             (t->table_kind == localsymtable || t->table_kind == parasymtable);
         t = t->owning_def->owner) {
      auto* routine = static_cast<tdef*>(t->owning_def);
      if (routine->def_kind == procdef && routine->options.contains(df_generic) &&
          static_cast<tprocdef*>(routine)->local_table != nullptr)
        return static_cast<tprocdef*>(routine)->local_table;
    }
    report_internal_error(2014050901);
  }
  return specialization_table_of_generic(current_generic_def);
}

// Step 6: the search name in the receiving table, then in the module's
// interface table.  A hit for another generic or other arguments is set
// aside in `clash`.
tdef* specialization_lookup(const shortstring& search_name, TSymtable* table, tdef* generic,
                            TKZObjectList* arguments, bool& clash) {
  clash = false;
  TSymtable* interface_table = active_module->interface_symtable;
  // In a generic method's body, the specialisations its class's declaration
  // and the method's heading named are in the class's table.
  TSymtable* generic_table = nullptr;
  if (parsing_generic && current_generic_def != nullptr && table != nullptr && table->table_kind == localsymtable) {
    generic_table = specialization_table_of_generic(current_generic_def);
    if (generic_table == table) generic_table = nullptr;
  }
  for (TSymtable* t : {table, generic_table, interface_table}) {
    if (t == nullptr || (t == interface_table && table == interface_table && clash)) continue;
    auto* sym = static_cast<tsym*>(t->find_plain(search_name));
    if (sym == nullptr) continue;
    tdef* def = specialization_from_symbol(sym, generic);
    if (def != nullptr && specialization_is_for(def, generic, arguments)) return def;
    clash = true;
  }
  return nullptr;
}

// A name that no symbol of the receiving or the interface table carries,
// made from the cut internal name and a running number in the last
// characters.
shortstring specialization_unique_name(const shortstring& search_name, TSymtable* table, tdef* generic,
                                       TKZObjectList* arguments, tdef*& found) {
  found = nullptr;
  for (std::uint32_t n = 1;; ++n) {
    const std::string tail = "$" + std::to_string(n);
    std::string base(search_name.view());
    if (base.size() + tail.size() > specialization_name_limit) base.resize(specialization_name_limit - tail.size());
    shortstring candidate(base + tail);
    bool clash = false;
    found = specialization_lookup(candidate, table, generic, arguments, clash);
    if (found != nullptr || !clash) return candidate;
  }
}

// Step 3: each parameter of the generic, by name, maps to its argument's
// type symbol.
TKZHashObjectList* specialization_parameter_map(tdef* generic, TKZObjectList* arguments) {
  auto* stored = static_cast<tstoreddef*>(generic);
  if (stored->generic_params == nullptr) report_internal_error(2013092601);
  if (stored->generic_params->item_count() != arguments->item_count()) report_internal_error(2013092603);
  TKZHashObjectList* map = create<TKZHashObjectList>(false);
  for (std::int32_t i = 0; i < arguments->item_count(); ++i) {
    auto* param = static_cast<tsym*>(static_cast<TObject*>(stored->generic_params->item_at(i)));
    if (param->sym_kind != typesym || !param->options.contains(sp_generic_para)) report_internal_error(2013092602);
    tsym* argument = static_cast<tdef*>(arguments->item_at(i))->type_sym;
    if (argument == nullptr) report_internal_error(2027011360);
    map->add_named(param->lookup_name(), argument);
  }
  return map;
}

// The generic's parameter names mapped to the argument types, as type
// symbols of a table of their own that is pushed below the replay of a
// routine's heading (after `specialization_parameter_map` checked them).
TSymtable* specialization_parameter_table(tdef* generic, TKZObjectList* arguments) {
  auto* stored = static_cast<tstoreddef*>(generic);
  // A table of the module's own kind, so that a use of a parameter counts
  // as no use of another unit.
  auto* table = create<tstaticsymtable>("", active_module->module_number);
  for (std::int32_t i = 0; i < arguments->item_count(); ++i) {
    auto* param = static_cast<tsym*>(static_cast<TObject*>(stored->generic_params->item_at(i)));
    auto* argument = static_cast<tdef*>(arguments->item_at(i));
    // A hidden parameter carries its written name behind the hiding prefix.
    const shortstring source_name = param->source_name();
    std::string_view written = source_name.view();
    if (written.starts_with(hidden_symbol_prefix)) written.remove_prefix(hidden_symbol_prefix.size());
    auto* alias = ttypesymclass->construct(shortstring(written), argument);
    alias->options += sp_generic_para;
    table->insert_symbol(alias, false);
  }
  return table;
}


// Step 13: what the replay declared goes into the receiving table.
void specialization_move_declarations(tspecializesymtable* from, TSymtable* to) {
  for (std::int32_t i = from->symbols->item_count() - 1; i >= 0; --i) {
    auto* sym = static_cast<tsym*>(from->symbols->item_at(i));
    sym->owner = nullptr;
    to->insert_symbol(sym, false);
  }
  from->symbols->clear_all();
  for (std::int32_t i = from->definitions->item_count() - 1; i >= 0; --i) {
    auto* def = static_cast<tdef*>(from->definitions->item_at(i));
    def->owner = nullptr;
    to->add_definition(def);
    if (parsing_generic) clear_forward_flags(def);
  }
  from->definitions->clear_all();
  if (from->table_options.contains(sto_has_generic)) to->set_option_upwards(sto_has_generic);
}

// The methods of a specialised record or object, through nested ones, are
// specialisations of the generic's methods at the same places.
void specialization_pair_methods(tdef* built, tdef* generic) {
  if ((built->def_kind != recorddef && built->def_kind != objectdef) || generic->def_kind != built->def_kind) return;
  TSymtable* members = static_cast<tabstractrecorddef*>(built)->member_table;
  TSymtable* generic_members = static_cast<tabstractrecorddef*>(generic)->member_table;
  if (generic_members == nullptr) report_internal_error(200512114);
  if (members == nullptr) return;
  std::int32_t g = 0;
  for (std::int32_t i = 0; i < members->definitions->item_count(); ++i) {
    auto* member = static_cast<tdef*>(members->definitions->item_at(i));
    if (member->def_kind != procdef && member->def_kind != recorddef && member->def_kind != objectdef) continue;
    while (g < generic_members->definitions->item_count() &&
           static_cast<tdef*>(generic_members->definitions->item_at(g))->def_kind != member->def_kind)
      ++g;
    if (g >= generic_members->definitions->item_count()) return;
    auto* counterpart = static_cast<tdef*>(generic_members->definitions->item_at(g++));
    if (member->def_kind != procdef) {
      specialization_pair_methods(member, counterpart);
      continue;
    }
    auto* routine = static_cast<tstoreddef*>(member);
    routine->options += df_specialization;
    routine->options -= df_generic;
    routine->generic_def = counterpart;
  }
}

// Steps 8 to 10 for a generic routine: its heading read again with the
// arguments for its parameters, then its directives, calling convention
// and hidden parameters; the error type when no heading results.
tdef* specialization_replay_routine(tprocdef* generic, tprocsym* sym, TKZHashObjectList* map,
                                    const tfileposinfo& saved_position, const tfileposinfo& saved_token_position) {
  auto* owner = static_cast<tabstractrecorddef*>(generic->owner_struct);
  tprocdef* def = nullptr;
  if (parse_routine_name(owner, generic->routine_kind, false, generic, map, def) && def != nullptr) {
    def->routine_symbol = sym;
    parse_result_and_finish(def, generic->routine_options.contains(po_classmethod), owner);
  }
  current_file_position = saved_position;
  current_token_position = saved_token_position;
  if (def == nullptr) return error_definition;
  tpdflags context{pd_body, pd_implemen};
  TSymtable* generic_table = generic->owner;
  if (generic_table != nullptr && generic_table->table_kind == ObjectSymtable) context.include(pd_object);
  else if (generic_table != nullptr && generic_table->table_kind == recordsymtable) context.include(pd_record);
  parse_routine_directives(def, context);
  while (parse_symbol_hint_directives(def->symbol_options, def->deprecated_message)) consume_token_if(_SEMICOLON);
  thccflags flags{hcc_check, hcc_insert_hidden_paras};
  if (parsing_generic) flags.include(hcc_declaration);
  handle_calling_convention(def, flags);
  // The body comes later, from the generic's body tokens.
  def->set_forward_declared(true);
  add_routine_definition(def);
  if (parsing_generic) clear_forward_flags(def);
  set_routine_assembler_names(def);
  return def;
}

// A specialisation that the search name or the arguments denote here: one
// being built that names itself, or one of this generic with equal
// arguments that encloses the current generic; nil when there is none.
tdef* specialization_in_context(const shortstring& search_name, tdef* generic_def, TKZObjectList* arguments) {
  tdef* result = nullptr;
  if (current_structure_def != nullptr && current_structure_def->type_sym != nullptr &&
      current_structure_def->type_sym->lookup_name() == search_name)
    result = current_structure_def;
  for (tdef* d = current_specialization_def; result == nullptr && d != nullptr;) {
    if ((d->def_kind == recorddef || d->def_kind == objectdef) && d->type_sym != nullptr &&
        d->type_sym->lookup_name() == search_name)
      result = d;
    TSymtable* owner = d->owner;
    d = owner != nullptr && owner->owning_def != nullptr &&
                static_cast<tstoreddef*>(owner->owning_def)->options.contains(df_specialization)
            ? static_cast<tdef*>(owner->owning_def)
            : nullptr;
  }

  // A specialisation of this generic with equal arguments that encloses the
  // current generic.
  for (tdef* d = current_generic_def; result == nullptr && d != nullptr;) {
    if (specialization_encloses_with(d, generic_def, arguments)) result = d;
    if (d == generic_def) {
      // Named with other arguments inside its own declaration, whose tokens
      // are not recorded yet, the generic stands for itself too: a generic
      // is only checked, and each specialisation reads the declaration
      // again with its real arguments, when the tokens are there.
      if (specialization_names_generic_itself(d, arguments) || static_cast<tstoreddef*>(d)->generic_tokens == nullptr)
        result = d;
      break;
    }
    TSymtable* owner = d->owner;
    d = owner != nullptr && (owner->table_kind == recordsymtable || owner->table_kind == ObjectSymtable)
            ? static_cast<tdef*>(owner->owning_def)
            : nullptr;
  }

  return result;
}

// A specialised type takes its symbol, its name as written and the pairing
// of its methods; a specialised routine type settles its calling
// convention and hidden parameters, a specialised object gets its method
// table.
void specialization_finish_type(tdef* built, ttypesym* sym, tdef* generic_def, const std::string& pretty_name) {
  sym->type_def = built;
  if (built->type_sym == nullptr) built->type_sym = sym;
  static_cast<tstoreddef*>(built)->options += df_specialization;
  sym->pretty_name = pretty_name;
  specialization_pair_methods(built, generic_def);
  if (built->def_kind == procvardef) {
    handle_calling_convention(static_cast<tabstractprocdef*>(built), hcc_all_flags);
  } else if (built->def_kind == objectdef &&
             !static_cast<tobjectdef*>(built)->object_options.contains(oo_is_forward)) {
    TVMTBuilder builder(static_cast<tobjectdef*>(built));
    builder.generate_vmt();
  }
}

// The generic's tokens read again, from its own module, with the
// parameters mapped to the arguments; the scanner left where it was and a
// capture of the tokens around it resumed.
tdef* specialization_replay(tdef* generic_def, tstoreddef* generic, tsym* new_sym, ttypesym* sym,
                            TKZHashObjectList* map, const shortstring& symbol_name, const std::string& readable_name) {
  const bool is_routine = generic_def->def_kind == procdef;
  const tblock_type saved_block_type = block_type;
  block_type = bt_type;
  if (generic->generic_tokens == nullptr) report_internal_error(200511171);
  tmodule* generic_module = specialization_module_of(generic_def);
  if (generic_module == nullptr) report_internal_error(2012051202);
  const tfileposinfo saved_position = current_file_position;
  const tfileposinfo saved_token_position = current_token_position;
  current_file_position.module_index = static_cast<std::uint16_t>(generic_module->module_index);
  current_token_position = current_file_position;
  tdynamicarray* saved_recording = nullptr;
  if (parsing_generic && active_scanner->is_capturing()) {
    saved_recording = active_scanner->record_buffer;
    active_scanner->end_token_capture();
  }
  const std::int32_t depth = active_scanner->replay_depth();
  active_scanner->start_replay(generic->generic_tokens, generic_module->byte_order_differs);

  tdef* built = error_definition;
  // The replay sees the unit symbols of the generic's module.
  tdef* const saved_replayed = specialization_replayed_generic;
  specialization_replayed_generic = generic_def;
  try {
    if (is_routine) {
      built = specialization_replay_routine(static_cast<tprocdef*>(generic_def), static_cast<tprocsym*>(new_sym),
                                            map, saved_position, saved_token_position);
    } else {
      // A type's definition is read again, with the generic and the
      // arguments by parameter name.
      built = read_type_definition(sym, generic_def, map);
    }
  } catch (...) {
    specialization_replayed_generic = saved_replayed;
    free_object(map);
    throw;
  }
  specialization_replayed_generic = saved_replayed;
  free_object(map);
  if (!is_routine && built != error_definition)
    specialization_finish_type(built, sym, generic_def,
                               symbol_name.view().empty() ? readable_name : std::string(symbol_name.view()));
  if (!is_routine) {
    current_file_position = saved_position;
    current_token_position = saved_token_position;
  }

  while (active_scanner->replay_depth() > depth && current_token != _EOF) active_scanner->read_next_token();

  if (saved_recording != nullptr) {
    if (active_scanner->is_capturing()) report_internal_error(2014050909);
    active_scanner->begin_token_capture(saved_recording);
  }
  block_type = saved_block_type;
  return built;
}

// A new specialisation: its symbol in the receiving table, the generic read
// again under the arguments in the generic's context, what the reading
// declared moved over; one outside a generic waits for its bodies.
tdef* specialization_build_new(tdef* generic_def, TKZObjectList* arguments, bool parse_class_parent,
                               const shortstring& search_name, TSymtable* table, const shortstring& symbol_name,
                               const std::string& readable_name) {
  auto* generic = static_cast<tstoreddef*>(generic_def);
  const bool is_routine = generic_def->def_kind == procdef;
  const tspecializationnestingguard nesting;
  tgenericcontextstate state;
  enter_generic_context(generic_def, state);
  auto* replay_table = create<tspecializesymtable>(active_module->module_name.view(), active_module->module_number);
  TKZHashObjectList* map = specialization_parameter_map(generic_def, arguments);
  // A routine's heading sees the arguments through a table of its own; a
  // type takes them into its own table.
  TSymtable* parameter_table = is_routine ? specialization_parameter_table(generic_def, arguments) : nullptr;
  if (parameter_table != nullptr) symtable_stack->push_table(parameter_table);
  symtable_stack->push_table(replay_table);

  tprocinfo* saved_procinfo = current_procinfo;
  tprocinfo* saved_module_procinfo = active_module->routine_info;
  current_procinfo = nullptr;
  active_module->routine_info = nullptr;
  tdef* built = nullptr;
  {
    // The generic context comes back before the reading's declarations
    // move, which look at whether a generic is being parsed.
    const tgenericcontextguard context;
    if (parse_class_parent) {
      TSymtable* generic_table = generic_def->owner;
      current_structure_def = generic_table != nullptr && (generic_table->table_kind == recordsymtable ||
                                                           generic_table->table_kind == ObjectSymtable)
                                  ? static_cast<tdef*>(generic_table->owning_def)
                                  : nullptr;
      current_generic_def = nullptr;
      current_specialization_def = nullptr;
    }
    register_generic_dependency(generic_def);

    tsym* new_sym = nullptr;
    ttypesym* sym = nullptr;
    if (is_routine) {
      new_sym = tprocsymclass->construct(search_name);
    } else {
      sym = ttypesymclass->construct(search_name, error_definition);
      new_sym = sym;
    }
    table->insert_symbol(new_sym, true);

    built = specialization_replay(generic_def, generic, new_sym, sym, map, symbol_name, readable_name);
    current_procinfo = saved_procinfo;
    active_module->routine_info = saved_module_procinfo;
  }

  symtable_stack->pop_table(replay_table);
  if (parameter_table != nullptr) symtable_stack->pop_table(parameter_table);
  specialization_move_declarations(replay_table, table);
  TSymtable::release(replay_table);
  if (parameter_table != nullptr) TSymtable::release(parameter_table);
  leave_generic_context(state);

  if (!parsing_generic && built != error_definition && built->def_kind != procdef)
    active_module->pending_specializations->add_named(built->qualified_type_name(), built);
  else if (!parsing_generic && built != error_definition)
    register_pending_specialization(built);
  return built;
}

}  // namespace

std::int32_t specialization_nesting_depth = 0;

tspecializationnestingguard::tspecializationnestingguard() {
  ++specialization_nesting_depth;
  if (specialization_nesting_depth > max_specialization_nesting) {
    --specialization_nesting_depth;
    emit_message(parser_f_source_nested_too_deeply);
    // A fatal message always aborts; the guard is never left half entered.
    ++specialization_nesting_depth;
  }
}

void specialize_type(tdef*& def, bool parse_class_parent, const shortstring& symbol_name, tdef* generic_def,
                     tdef* first_argument) {
  tspecializationcontext* context = nullptr;
  def = find_generic_for_specialization(context, generic_def, first_argument, symbol_name, current_file_position);
  if (def != error_definition && context != nullptr)
    def = build_specialization(context, def, parse_class_parent, symbol_name);
  free_object(context);
}

tdef* generic_being_specialised() {
  if (specialization_replayed_generic != nullptr) return specialization_replayed_generic;
  if (current_specialization_def == nullptr || !current_specialization_def->is_a(tstoreddef::static_class()))
    return nullptr;
  return static_cast<tstoreddef*>(current_specialization_def)->generic_def;
}

tdef* build_specialization(tspecializationcontext* context, tdef* generic_def, bool parse_class_parent,
                           const shortstring& symbol_name) {
  if (context == nullptr) report_internal_error(2015052203);
  if (!check_generic_constraints(generic_def, context->type_arguments, context->positions)) return error_definition;
  auto* generic = static_cast<tstoreddef*>(generic_def);
  // A generic type whose declaration had errors was not recorded.
  if (generic->generic_tokens == nullptr && generic_def->def_kind != procdef && current_error_count() > 0)
    return error_definition;
  const bool is_routine = generic_def->def_kind == procdef;
  TKZObjectList* arguments = context->type_arguments;

  shortstring owner_prefix;
  if (!is_routine) owner_prefix = generic->owner_record_prefix();
  shortstring search_name =
      upcase_shortstring(specialization_internal_name(context->generic_name, context->specialization_suffix, owner_prefix));
  if (search_name.view().size() > specialization_name_limit)
    search_name = shortstring(search_name.view().substr(0, specialization_name_limit));
  tsym* generic_sym = is_routine ? static_cast<tsym*>(static_cast<tprocdef*>(generic_def)->routine_symbol)
                                 : generic_def->type_sym;
  if (generic_sym == nullptr) generic_sym = context->generic_sym;
  const std::string readable_name =
      std::string(generic_sym != nullptr ? generic_sym->source_name().view() : std::string_view()) + "<" +
      context->readable_arguments + ">";

  tdef* result = specialization_in_context(search_name, generic_def, arguments);

  TSymtable* table = specialization_target_table(result != nullptr);
  if (table == nullptr) report_internal_error(2014050910);
  bool clash = false;
  if (result == nullptr) result = specialization_lookup(search_name, table, generic_def, arguments, clash);
  if (result == nullptr && clash) search_name = specialization_unique_name(search_name, table, generic_def, arguments, result);

  // A generic type still being declared is not recorded yet: another
  // specialisation of it in its own declaration (a pointer to one) cannot be
  // built.
  if (result == nullptr && generic->generic_tokens == nullptr && !is_routine) {
    emit_message1(type_e_type_not_completely_defined, type_name_for_message(generic_def, nullptr).view());
    return error_definition;
  }

  if (result == nullptr)
    result = specialization_build_new(generic_def, arguments, parse_class_parent, search_name, table, symbol_name,
                                      readable_name);

  if (generic_sym != nullptr)
    emit_symbol_hints(generic_sym, generic_sym->options, generic_sym->deprecation_message);
  return result != nullptr ? result : error_definition;
}

}  // namespace qxc
